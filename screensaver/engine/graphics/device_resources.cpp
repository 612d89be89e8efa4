/*
 * Builds and tears down what a Direct3D 8 reset would destroy, together with the render states and
 * transforms a reset forgets. A restore runs in a fixed order: release, reset with the current
 * present parameters, create again, then the client's callback. Creation and release share the
 * member pointers, where null means "not held", so a release also cleans up after a creation that
 * stopped halfway. The final shutdown uses the same release and then drops the list entries, the
 * device and the interface.
 */
#include "screensaver/engine/qtm_impl.h"

// What lives in the device's default pool — the vertex and index buffers,
// the render targets' textures and depth surfaces, the device's own surfaces
// we keep — and its release, remaking after a reset, and final release.

namespace {

constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
constexpr UINT kVertexStride = sizeof(EngineVertex);

static_assert(kVertexFormat == 0x242, "position, colour and two coordinate pairs");

// Nulling the pointer lets a release run twice in a row, as happens when a restore is followed by
// shutdown.
template <typename T>
void releaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

// Overwrites the member pointers without releasing them, so releaseResources must have run if
// anything was held. On false, whatever was made before the failure stays in the members for the
// next releaseResources.
bool QTM_Impl::createResources()
{
    // Both getters add a reference, which releaseResources gives back. They must run while the
    // device's own back buffer is the current target, as it is after creation or a reset. A device
    // without a depth buffer leaves the depth pointer null.
    device_->GetRenderTarget(&savedBackBuffer_);
    if (FAILED(device_->GetDepthStencilSurface(&savedDepthSurface_)))
        savedDepthSurface_ = nullptr;

    // A target that cannot be remade does not fail the whole restore: its texture stays null, and
    // Gfx_BeginScene then refuses that target.
    for (RenderTarget* target = renderTargets_; target != nullptr; target = target->next) {
        if (FAILED(D3DXCreateTexture(device_, target->width, target->height, 1, D3DUSAGE_RENDERTARGET,
                                     presentParameters_->BackBufferFormat, D3DPOOL_DEFAULT, &target->texture)))
            target->texture = nullptr;
        if (target->wantsDepth &&
            FAILED(device_->CreateDepthStencilSurface(target->width, target->height, D3DFMT_D16,
                                                      D3DMULTISAMPLE_NONE, &target->depth)))
            target->depth = nullptr;
    }

    // 4000 vertices of 32 bytes make 128000 bytes.
    if (FAILED(device_->CreateVertexBuffer(kVertexCapacity * kVertexStride, D3DUSAGE_WRITEONLY, kVertexFormat,
                                           D3DPOOL_DEFAULT, &vertexBuffer_))) {
        vertexBuffer_ = nullptr;
        fail("Can't create D3D vertex buffer");
        return false;
    }
    device_->SetVertexShader(kVertexFormat);
    device_->SetStreamSource(0, vertexBuffer_, kVertexStride);

    // Six 16-bit indices per quad: 1000 quads take 12000 bytes. The contents are written once here
    // and stay fixed until the next reset.
    if (FAILED(device_->CreateIndexBuffer(kQuadCapacity * 6 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                          D3DPOOL_DEFAULT, &indexBuffer_))) {
        indexBuffer_ = nullptr;
        fail("Can't create D3D index buffer");
        return false;
    }
    BYTE* locked = nullptr;
    if (FAILED(indexBuffer_->Lock(0, 0, &locked, 0))) {
        fail("Can't lock D3D index buffer");
        return false;
    }
    auto* indices = reinterpret_cast<uint16_t*>(locked);
    for (int32_t quad = 0; quad < kQuadCapacity; ++quad) {
        // Each quad owns four consecutive vertices, split into two triangles along the
        // first-to-third diagonal. Quad 1 gives 4, 5, 6 and 6, 7, 4. The last quad ends at vertex
        // 999 * 4 + 3 = 3999, which matches the vertex capacity and fits 16 bits.
        const auto first = static_cast<uint16_t>(quad * 4);
        const uint16_t corners[6] = {first,
                                     static_cast<uint16_t>(first + 1),
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 2),
                                     static_cast<uint16_t>(first + 3),
                                     first};
        for (uint16_t corner : corners)
            *indices++ = corner;
    }
    indexBuffer_->Unlock();
    device_->SetIndices(indexBuffer_, 0);

    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // With reference 1 and "greater or equal", pixels of alpha 0 are dropped before they touch
    // colour or depth.
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAREF, 1);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

    // Stage 0 multiplies texture by vertex colour, for colour and alpha alike, so a white opaque
    // vertex leaves the texture unchanged.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    const DWORD filter = textureFilter_ ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    const DWORD addressing = clampTextures_ ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, addressing);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, addressing);

    device_->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device_->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(1, D3DTSS_BORDERCOLOR, 0);

    // The batch bookkeeping starts over with the fresh device state; primitives still pending from
    // before a reset are dropped.
    primitiveCount_ = 0;
    primitiveType_ = primitive_type::Quads;
    blendMode_ = -1;
    texture_ = 0;
    secondTexture_ = 0;

    // The matrices are kept in members because a reset loses the device's copies. setProjection
    // must therefore have run before this point.
    device_->SetTransform(D3DTS_VIEW, &viewMatrix_);
    device_->SetTransform(D3DTS_PROJECTION, &projectionMatrix_);
    return true;
}

// Must run before each Reset, since Direct3D 8 refuses to reset while default-pool resources
// exist. Null checks let it run with nothing created or with no device.
void QTM_Impl::releaseResources()
{
    if (sceneOpen_) {
        // A reset cannot keep a locked buffer; the open scene is lost with it.
        if (vertexArray_ != nullptr)
            vertexBuffer_->Unlock();
        vertexArray_ = nullptr;
        sceneOpen_ = false;
    }
    // The device would keep a current render target's surface alive through
    // the reset (which then refuses to run) and later scenes would draw into
    // that orphan: the back buffer takes over, and the next scene on the
    // target selects its new texture.
    if (currentTarget_ != nullptr && device_ != nullptr && !selectRenderTarget(nullptr))
        currentTarget_ = nullptr;
    // Released after the target switch above, because selectRenderTarget hands these two surfaces
    // to the device.
    releaseAndClear(savedBackBuffer_);
    releaseAndClear(savedDepthSurface_);
    for (RenderTarget* target = renderTargets_; target != nullptr; target = target->next) {
        releaseAndClear(target->texture);
        releaseAndClear(target->depth);
    }
    // A render target's texture still bound to a stage would outlive the reset.
    if (device_ != nullptr) {
        device_->SetTexture(0, nullptr);
        device_->SetTexture(1, nullptr);
    }
    texture_ = 0;
    secondTexture_ = 0;
    // Unbound before release, as the device holds its own reference to a bound buffer.
    if (indexBuffer_ != nullptr) {
        device_->SetIndices(nullptr, 0);
        releaseAndClear(indexBuffer_);
    }
    if (vertexBuffer_ != nullptr) {
        device_->SetStreamSource(0, nullptr, kVertexStride);
        releaseAndClear(vertexBuffer_);
    }
}

// Recovers from a lost device and also applies changed present parameters; callers set those
// first, because presentParameters_ is read here.
bool QTM_Impl::restoreDevice()
{
    releaseResources();
    device_->Reset(presentParameters_);
    if (!createResources())
        return false;
    // Runs last, when the buffers and target textures exist again. Its answer becomes the result
    // of the restore.
    if (graphicsRestoredFunction_ != nullptr)
        return graphicsRestoredFunction_();
    return true;
}

void QTM_Impl::releaseGraphics()
{
    // The loop ends only because Texture_Destroy is expected to take the head entry off the list.
    while (loadedTextures_ != nullptr)
        Texture_Destroy(reinterpret_cast<QTM_Texture>(loadedTextures_->texture));

    // Must come before the entries are deleted: it reaches the targets' textures and depth
    // surfaces through that list.
    releaseResources();
    while (renderTargets_ != nullptr) {
        RenderTarget* target = renderTargets_;
        renderTargets_ = target->next;
        delete target;
    }
    currentTarget_ = nullptr;

    releaseAndClear(device_);
    releaseAndClear(direct3D_);
    // Points at one of the two parameter members, so there is nothing to free.
    presentParameters_ = nullptr;
}

bool QTM_Impl::hasDirect3D() const { return direct3D_ != nullptr; }
bool QTM_Impl::hasDevice() const { return device_ != nullptr; }
bool QTM_Impl::isSceneOpen() const { return sceneOpen_; }
