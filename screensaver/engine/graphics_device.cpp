/*
 * Answers the engine's graphics operations with no device at hand: calls that create something
 * return 0, scene and batch calls report failure, and drawing calls return at once. The drawing
 * calls keep no state, so they can come in any order, even after startGraphics has failed. The
 * texture operations are also defined in graphics/textures.cpp, so one program can link just one
 * of the two files.
 */
#include "screensaver/engine/qtm_impl.h"

// The device side of the engine. Until the Direct3D 8 device is built in,
// there is never a device: graphics start fails with a message, and every
// drawing operation does what it does without a device or an open scene.

bool QTM_Impl::startGraphics()
{
    fail("Can't start graphics: no Direct3D 8 device in this build");
    return false;
}

void QTM_Impl::releaseGraphics() {}
bool QTM_Impl::hasDirect3D() const { return direct3D_ != nullptr; }
bool QTM_Impl::hasDevice() const { return device_ != nullptr; }
bool QTM_Impl::isSceneOpen() const { return false; }
void QTM_Impl::switchDeviceWindowed(bool) {}
void QTM_Impl::switchDevicePresentation(int32_t) {}
void QTM_Impl::applyTextureFilter() {}
void QTM_Impl::applyTextureClamp() {}
void QTM_Impl::resizeGraphics(int32_t, int32_t) {}
void QTM_Impl::saveBackBuffer(const char*) {}

bool QTM_Impl::Gfx_BeginScene(QTM_Target) { return false; }
void QTM_Impl::Gfx_EndScene() {}
void QTM_Impl::Gfx_Clear(uint32_t) {}
void QTM_Impl::Gfx_DrawLine(float, float, float, float, uint32_t, float) {}
void QTM_Impl::Gfx_DrawTriangle(const EngineTriangle*) {}
// The second argument has no effect; forwarding keeps both quad calls alike if Gfx_DrawQuad
// changes.
void QTM_Impl::Gfx_DrawQuadAlt(const EngineQuad* quad, uint32_t) { Gfx_DrawQuad(quad); }
void QTM_Impl::Gfx_DrawQuad(const EngineQuad*) {}
// Null tells the caller there are no vertices to fill. The maxPrimitives output stays unwritten,
// so it must not be read after a null.
EngineVertex* QTM_Impl::Gfx_BeginBatch(int32_t, QTM_Texture, QTM_Texture, int32_t, int32_t*) { return nullptr; }
void QTM_Impl::Gfx_CommitBatch(int32_t) {}
void QTM_Impl::Gfx_SetClipRect(int32_t, int32_t, int32_t, int32_t) {}
void QTM_Impl::Gfx_SetViewTransform(float, float, float, float, float, float, float) {}
QTM_Target QTM_Impl::Target_Create(int32_t, int32_t, bool) { return 0; }
void QTM_Impl::Target_Destroy(QTM_Target) {}
QTM_Texture QTM_Impl::Target_Texture(QTM_Target) { return 0; }
QTM_Texture QTM_Impl::Texture_Create(int32_t, int32_t) { return 0; }
QTM_Texture QTM_Impl::Texture_Load(const void*, uint32_t, bool) { return 0; }
void QTM_Impl::Texture_Destroy(QTM_Texture) {}
int32_t QTM_Impl::Texture_Width(QTM_Texture, bool) { return 0; }
int32_t QTM_Impl::Texture_Height(QTM_Texture, bool) { return 0; }
uint32_t* QTM_Impl::Texture_Lock(QTM_Texture, bool, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
void QTM_Impl::Texture_Unlock(QTM_Texture) {}
