/*
 * Registers the current render context and opens frames on the engine, keeping each frame's engine
 * reference in a static.
 */
#include "screensaver/pr/render_context.h"

#include "screensaver/engine/qtm.h"

namespace pr {
namespace {

RenderContext* theContext = nullptr;
QTM* theFrameEngine = nullptr;

} // namespace

RenderContext::RenderContext() { theContext = this; }

RenderContext::~RenderContext()
{
    // A newer context may have registered since; it must stay.
    if (theContext == this)
        theContext = nullptr;
}

RenderContext* RenderContext::instance() { return theContext; }

QTM* RenderContext::frameEngine() { return theFrameEngine; }

bool RenderContext::beginFrame()
{
    if (++frameNumber_ > 1000)
        frameNumber_ = 1;
    // Held even when the scene fails to open.
    theFrameEngine = QTM::create();
    if (!theFrameEngine->Gfx_BeginScene(0))
        return false;
    theFrameEngine->Gfx_Clear(clearColour);
    return true;
}

} // namespace pr
