#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/bounded_text.h"
#include "screensaver/engine/resources/path.h"

namespace {

// Plain process-wide variables: the engine lives on one thread.
QTM_Impl* g_instance = nullptr;
int32_t g_referenceCount = 0;

} // namespace

QTM* QTM::create()
{
    if (g_instance == nullptr)
        g_instance = new QTM_Impl();
    ++g_referenceCount;
    return g_instance;
}

QTM_Impl* QTM_Impl::instance()
{
    return g_instance;
}

QTM_Impl::QTM_Impl()
    : module_(GetModuleHandleA(nullptr))
    , cursor_(LoadCursor(nullptr, IDC_ARROW))
{
    char modulePath[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(module_, modulePath, MAX_PATH);
    // A path cut at MAX_PATH has no reliable folder: leave the folder empty.
    if (length > 0 && length < MAX_PATH)
        copyWhole(applicationFolder_, folderOfModulePath(modulePath).c_str());
}

QTM_Impl::~QTM_Impl() = default;

void QTM_Impl::Release()
{
    if (--g_referenceCount != 0)
        return;
    if (window_ != nullptr)
        System_Finish();
    // Sound can run without a window; the library and kept stream data
    // must not outlive the engine.
    stopSound();
    Resource_DropAllPacks();
    closeFileSearch();
    pacing_.reset();
    g_instance = nullptr;
    delete this;
}
