/*
 * Frames the drawing: a scene selects its target and locks the vertex buffer, drawing calls fill
 * it, and the end flushes, finishes and presents. currentTarget_ is the shared state that decides
 * size, depth use and presenting, with null standing for the back buffer. Changes to viewport or
 * view flush the batch first, so that earlier primitives keep the settings they were issued under.
 * Beginning a scene is also where a lost device is noticed and restored.
 */
#include "screensaver/engine/graphics/format.h"
#include "screensaver/engine/graphics/pixel_projection.h"
#include "screensaver/engine/qtm_impl.h"

// Scenes, clearing, clipping, the view transform, render targets and the
// screenshot of the back buffer.

bool QTM_Impl::Gfx_BeginScene(QTM_Target target)
{
    if (device_ == nullptr)
        return false;

    const HRESULT level = device_->TestCooperativeLevel();
    // A lost device cannot be reset yet, so the frame is skipped and a later call tries again.
    // D3DERR_DEVICENOTRESET means that a reset may now succeed.
    if (level == D3DERR_DEVICELOST)
        return false;
    if (level == D3DERR_DEVICENOTRESET) {
        // The desktop format may have changed while the device was lost, and a windowed back
        // buffer has to follow it.
        if (windowed_) {
            D3DDISPLAYMODE mode;
            if (FAILED(direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
                fail("Can't determine desktop video mode");
                return false;
            }
            windowedPresent_.BackBufferFormat = mode.Format;
            colourDepth_ = colourDepthOf(mode.Format);
        }
        if (!restoreDevice())
            return false;
    }

    // A restore above has already closed any open scene, so this catches nested calls on a working
    // device.
    if (sceneOpen_) {
        fail("Gfx_BeginScene: Scene is already being rendered");
        return false;
    }

    // Handle 0 finds nothing and leaves wanted null, which selects the back buffer. A nonzero
    // handle needs a listed target whose texture exists.
    RenderTarget* wanted = findRenderTarget(target);
    if (target != 0 && (wanted == nullptr || wanted->texture == nullptr)) {
        fail("Gfx_BeginScene: Can't set render target");
        return false;
    }
    if (wanted != currentTarget_ && !selectRenderTarget(wanted))
        return false;

    device_->BeginScene();
    // The buffer stays locked while vertices are collected through vertexArray_. If locking fails,
    // EndScene balances the BeginScene above.
    BYTE* vertices = nullptr;
    if (FAILED(vertexBuffer_->Lock(0, 0, &vertices, 0))) {
        device_->EndScene();
        return false;
    }
    vertexArray_ = reinterpret_cast<EngineVertex*>(vertices);
    sceneOpen_ = true;
    return true;
}

// Null selects the saved back buffer, so those surfaces must still be held. currentTarget_ changes
// only on success. Selecting a target also resets the view to identity and the projection to the
// full target, undoing any clip rectangle.
bool QTM_Impl::selectRenderTarget(RenderTarget* target)
{
    IDirect3DSurface8* colour = savedBackBuffer_;
    IDirect3DSurface8* depth = savedDepthSurface_;
    if (target != nullptr) {
        if (FAILED(target->texture->GetSurfaceLevel(0, &colour))) {
            fail("Gfx_BeginScene: Can't set render target");
            return false;
        }
        depth = target->depth;
    }
    const HRESULT result = device_->SetRenderTarget(colour, depth);
    // GetSurfaceLevel added a reference and the device now holds its own. The back buffer's
    // reference belongs to savedBackBuffer_ and is kept.
    if (target != nullptr)
        colour->Release();
    if (FAILED(result)) {
        fail("Gfx_BeginScene: Can't set render target");
        return false;
    }

    // Depth testing follows the surface really attached: a target has its own, while the back
    // buffer depends on the depthBuffer_ setting.
    const bool depthOn = target != nullptr ? target->depth != nullptr : depthBuffer_;
    device_->SetRenderState(D3DRS_ZENABLE, depthOn ? TRUE : FALSE);
    if (target != nullptr)
        setProjection(target->width, target->height);
    else
        setProjection(screenWidth_, screenHeight_);
    device_->SetTransform(D3DTS_PROJECTION, &projectionMatrix_);
    D3DXMatrixIdentity(&viewMatrix_);
    device_->SetTransform(D3DTS_VIEW, &viewMatrix_);
    currentTarget_ = target;
    return true;
}

// Compares addresses without dereferencing the handle, so an unlisted one simply gives null.
RenderTarget* QTM_Impl::findRenderTarget(QTM_Target handle) const
{
    for (RenderTarget* target = renderTargets_; target != nullptr; target = target->next)
        if (reinterpret_cast<QTM_Target>(target) == handle)
            return target;
    return nullptr;
}

void QTM_Impl::Gfx_EndScene()
{
    // Ended and presented even when no scene is open (the device refuses the
    // unmatched end); only a missing device has nothing to end.
    if (device_ == nullptr)
        return;
    // Remaining primitives must be drawn before the device's scene ends.
    flushBatch(true);
    sceneOpen_ = false;
    device_->EndScene();
    if (savedBackBuffer_ != nullptr) {
        // Reading the back buffer waits until the frame is drawn.
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(savedBackBuffer_->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            savedBackBuffer_->UnlockRect();
    }
    // An offscreen target has nothing to show; its result stays in the texture.
    if (currentTarget_ == nullptr)
        device_->Present(nullptr, nullptr, nullptr, nullptr);
}

void QTM_Impl::Gfx_Clear(uint32_t color)
{
    if (device_ == nullptr)
        return;
    // Direct3D fails the whole clear if a depth clear is requested without a depth buffer, hence
    // the check.
    const bool depth = currentTarget_ != nullptr ? currentTarget_->depth != nullptr : depthBuffer_;
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), color, 1.0f, 0);
}

void QTM_Impl::Gfx_SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (device_ == nullptr)
        return;
    const int32_t limitWidth = currentTarget_ != nullptr ? currentTarget_->width : screenWidth_;
    const int32_t limitHeight = currentTarget_ != nullptr ? currentTarget_->height : screenHeight_;

    // A width of 0 means "no clipping", whatever the other arguments are.
    if (width == 0) {
        x = 0;
        y = 0;
        width = limitWidth;
        height = limitHeight;
    } else {
        // Cutting off the left part shortens the width: x = -10 with width 100 becomes x = 0 with
        // width 90.
        if (x < 0) {
            width += x;
            x = 0;
        }
        if (y < 0) {
            height += y;
            y = 0;
        }
        // With a limit of 640, x = 600 and width 100 leave 40. At x = 700 the result is -60, which
        // the check below turns into 0.
        if (x + width > limitWidth)
            width = limitWidth - x;
        if (y + height > limitHeight)
            height = limitHeight - y;
        if (width < 0)
            width = 0;
        if (height < 0)
            height = 0;
    }

    D3DVIEWPORT8 viewport;
    viewport.X = x;
    viewport.Y = y;
    viewport.Width = width;
    viewport.Height = height;
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    flushBatch(false);
    device_->SetViewport(&viewport);

    // Drawing coordinates stay relative to the whole target. For y = 100 and height 50 the volume
    // runs from -150 to -100, where the flipped y values lie. projectionMatrix_ is untouched, so
    // the full projection can be restored from it.
    const D3DXMATRIX projection = pixelProjection(0.5f, static_cast<float>(x), static_cast<float>(x + width),
                                                  -static_cast<float>(y + height), -static_cast<float>(y));
    device_->SetTransform(D3DTS_PROJECTION, &projection);
}

void QTM_Impl::Gfx_SetViewTransform(float x, float y, float dx, float dy, float rotation, float hscale,
                                    float vscale)
{
    // A vertical scale of 0 serves as the request for no transform.
    if (vscale == 0.0f) {
        D3DXMatrixIdentity(&viewMatrix_);
    } else {
        D3DXMATRIX step;
        // Scales and rotates about (x, y), then moves by (dx, dy). The pivot itself goes to the
        // origin, stays there, and ends at (x + dx, y + dy).
        D3DXMatrixTranslation(&viewMatrix_, -x, -y, 0.0f);
        D3DXMatrixScaling(&step, hscale, vscale, 1.0f);
        D3DXMatrixMultiply(&viewMatrix_, &viewMatrix_, &step);
        D3DXMatrixRotationZ(&step, -rotation);
        D3DXMatrixMultiply(&viewMatrix_, &viewMatrix_, &step);
        D3DXMatrixTranslation(&step, x + dx, y + dy, 0.0f);
        D3DXMatrixMultiply(&viewMatrix_, &viewMatrix_, &step);
    }
    if (device_ == nullptr)
        return;
    flushBatch(false);
    device_->SetTransform(D3DTS_VIEW, &viewMatrix_);
}

QTM_Target QTM_Impl::Target_Create(int32_t width, int32_t height, bool depthBuffer)
{
    IDirect3DTexture8* texture = nullptr;
    if (device_ == nullptr || width <= 0 || height <= 0 ||
        FAILED(D3DXCreateTexture(device_, width, height, 1, D3DUSAGE_RENDERTARGET,
                                 presentParameters_->BackBufferFormat, D3DPOOL_DEFAULT, &texture))) {
        fail("Can't create render target texture");
        return 0;
    }
    // D3DX may adjust the requested size to what the device supports, so the real size is recorded
    // and also used for the depth surface.
    D3DSURFACE_DESC level;
    texture->GetLevelDesc(0, &level);

    auto* target = new RenderTarget;
    target->width = static_cast<int32_t>(level.Width);
    target->height = static_cast<int32_t>(level.Height);
    target->texture = texture;
    target->wantsDepth = depthBuffer;
    if (depthBuffer && FAILED(device_->CreateDepthStencilSurface(level.Width, level.Height, D3DFMT_D16,
                                                                 D3DMULTISAMPLE_NONE, &target->depth))) {
        texture->Release();
        delete target;
        fail("Can't create render target depth buffer");
        return 0;
    }
    target->next = renderTargets_;
    renderTargets_ = target;
    return reinterpret_cast<QTM_Target>(target);
}

void QTM_Impl::Target_Destroy(QTM_Target handle)
{
    RenderTarget* target = findRenderTarget(handle);
    if (target == nullptr)
        return;
    // Drawing must not go on into a surface that is about to be freed: what
    // is batched for it is drawn, then the back buffer takes over.
    if (target == currentTarget_) {
        flushBatch(false);
        // Even if the switch fails, the pointer must not keep naming the entry deleted below.
        if (!selectRenderTarget(nullptr))
            currentTarget_ = nullptr;
    }
    for (RenderTarget** link = &renderTargets_; *link != nullptr; link = &(*link)->next) {
        if (*link == target) {
            *link = target->next;
            break;
        }
    }
    // Either may be null after a restore that could not remake it.
    if (target->texture != nullptr)
        target->texture->Release();
    if (target->depth != nullptr)
        target->depth->Release();
    delete target;
}

// Adds no reference. A device reset replaces the texture, so the returned handle must be fetched
// again afterwards.
QTM_Texture QTM_Impl::Target_Texture(QTM_Target handle)
{
    const RenderTarget* target = findRenderTarget(handle);
    return target != nullptr ? reinterpret_cast<QTM_Texture>(target->texture) : 0;
}

// Needs an existing device. GetBackBuffer adds a reference, which is given back once the file is
// written.
void QTM_Impl::saveBackBuffer(const char* path)
{
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface)))
        return;
    D3DXSaveSurfaceToFile(path, D3DXIFF_BMP, surface, nullptr, nullptr);
    surface->Release();
}
