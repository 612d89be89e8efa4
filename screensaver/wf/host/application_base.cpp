#include "screensaver/wf/host/application_base.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/wf/host/log_info.h"

namespace wf {

bool ApplicationBase::mayClose()
{
    return true;
}

void ApplicationBase::updateTitle()
{
    QTM* engine = QTM::create();
    engine->System_SetString(qtm_state::WindowTitle, windowTitle().c_str());
    engine->Release();
}

std::string ApplicationBase::windowTitle() const
{
    return name + " " + titleSuffix;
}

ApplicationBase::~ApplicationBase()
{
    // Reset by hand so that the renderer is let go before the exit line is logged; the member's
    // own destructor would run after it.
    renderer.reset();
    logInfo("Application: " + name + " exiting.");
}

} // namespace wf
