/*
 * Owns the font cache and the render context, and brackets each frame's drawing with an engine
 * reference. begin succeeds only once beginFrame has, and from then on end has to close the scene
 * and release that reference exactly once.
 */
#include "screensaver/wf/application/application_render_side.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/pr/render_context.h"
#include "screensaver/pr/resource_cache.h"

namespace wf {
namespace {

ResourceCache* theFontCache = nullptr;
pr::RenderContext* theRenderContext = nullptr;

} // namespace

void createFontCache()
{
    // A repeated call replaces the old cache, so pointers taken from fontCache() before it are
    // dead afterwards.
    delete theFontCache;
    theFontCache = new ResourceCache;
}

void createRenderContext(float scaleX, float scaleY)
{
    delete theRenderContext;
    theRenderContext = new pr::RenderContext;
    theRenderContext->horizontalScale = scaleX;
    theRenderContext->verticalScale = scaleY;
}

void destroyRenderSide()
{
    delete theRenderContext;
    theRenderContext = nullptr;
    delete theFontCache;
    theFontCache = nullptr;
}

ResourceCache* fontCache()
{
    return theFontCache;
}

FrameScene::~FrameScene()
{
    end();
}

bool FrameScene::begin()
{
    pr::RenderContext* context = pr::RenderContext::instance();
    if (!context)
        return false;
    if (!context->beginFrame()) {
        // Nothing to draw; the frame's engine reference goes back at once.
        if (QTM* engine = pr::RenderContext::frameEngine())
            engine->Release();
        return false;
    }
    open_ = true;
    stamp_ = context->frameNumber();
    return true;
}

void FrameScene::end()
{
    // Application::render calls end itself and the destructor calls it again; the flag turns the
    // second call into nothing.
    if (!open_)
        return;
    open_ = false;
    QTM* engine = pr::RenderContext::frameEngine();
    engine->Gfx_EndScene();
    engine->Release();
}

} // namespace wf
