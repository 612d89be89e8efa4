/*
 * Hands out log links that each hold one engine reference from construction until release(), which
 * gives it back and deletes the link.
 */
#include "screensaver/engine/qtm_log_link.h"

#include "screensaver/engine/engine_log_link.h"
#include "screensaver/engine/qtm.h"

namespace {

class QtmLogLink final : public EngineLogLink {
public:
    QtmLogLink() : engine_(QTM::create()) {}

    // Passed as an argument, a message such as "100% done" keeps its percent sign.
    void writeLog(const std::string& message) override { engine_->System_WriteLog("%s", message.c_str()); }

    void release() override
    {
        engine_->Release();
        delete this;
    }

private:
    ~QtmLogLink() = default;
    QTM* engine_;
};

EngineLogLink* acquireQtmLogLink()
{
    return new QtmLogLink();
}

} // namespace

void useQtmForEngineLogLinks()
{
    setEngineLogLinkSource(acquireQtmLogLink);
}
