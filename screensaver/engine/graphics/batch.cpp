/*
 * Primitives are written one after another into a single buffer and reach the device only when
 * flushBatch runs, because the next one needs another type, texture or blend mode, or the buffer
 * is full. State changes must follow that flush, since queued primitives still need the old state.
 * The vertexArray_ pointer doubles as the sign that drawing is possible: while it is null, draw
 * calls do nothing. Direct batches share the same buffer, but their count is known only once
 * Gfx_CommitBatch sets it.
 */
#include "screensaver/engine/graphics/blend_factors.h"
#include "screensaver/engine/qtm_impl.h"

#include <cstring>

// Batching of lines, triangles and quads into the locked vertex buffer, the
// blend-mode cache, and direct batch access. Render states are sent only
// when the cached value differs.

namespace {

// A line takes two vertices and a triangle three, so the shared vertex capacity is divided by
// that; quads have a capacity of their own.
constexpr int32_t kMaxLines = kVertexCapacity / 2;
constexpr int32_t kMaxTriangles = kVertexCapacity / 3;
constexpr int32_t kMaxQuads = kQuadCapacity;
constexpr int32_t kLineBlendMode = blend_mode::AlphaBlend;

} // namespace

// Draws what is queued and locks the buffer again for the next batch. At the end of a scene it
// stays unlocked and vertexArray_ stays null, so later draw calls are ignored until it is locked
// again.
void QTM_Impl::flushBatch(bool sceneEnds)
{
    if (vertexArray_ == nullptr)
        return;
    // The buffer must be unlocked before the device draws from it. The pointer is cleared at once
    // because it is no longer valid.
    vertexBuffer_->Unlock();
    vertexArray_ = nullptr;
    if (primitiveCount_ > 0)
        drawBatch(primitiveType_, primitiveCount_);
    primitiveCount_ = 0;
    if (sceneEnds)
        return;
    BYTE* vertices = nullptr;
    // Locks the whole buffer. If that fails the pointer stays null, which is why callers test it
    // again after each flush.
    if (SUCCEEDED(vertexBuffer_->Lock(0, 0, &vertices, 0)))
        vertexArray_ = reinterpret_cast<EngineVertex*>(vertices);
}

void QTM_Impl::drawBatch(int32_t primitiveType, int32_t primitives)
{
    switch (primitiveType) {
    case primitive_type::Lines:
        device_->DrawPrimitive(D3DPT_LINELIST, 0, primitives);
        break;
    case primitive_type::Triangles:
        device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, primitives);
        break;
    case primitive_type::Quads:
        // Four vertices and two triangles for each quad, joined by the index buffer: 3 quads use
        // 12 vertices and make 6 triangles.
        device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4 * primitives, 0, 2 * primitives);
        break;
    default:
        return;
    }
}

// Changes device state at once, so the batch must be flushed first; otherwise queued primitives
// would be drawn with the new mode.
void QTM_Impl::applyBlendMode(int32_t mode)
{
    if ((mode & blend_mode::ExplicitFactors) != 0) {
        device_->SetRenderState(D3DRS_SRCBLEND, blend_mode::explicitSourceFactor(mode));
        device_->SetRenderState(D3DRS_DESTBLEND, blend_mode::explicitDestinationFactor(mode));
        device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    } else {
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // The exclusive or leaves just the flags that differ from the current mode, so the three
        // tests below skip states whose flag did not change.
        const int32_t changed = mode ^ blendMode_;
        if ((changed & blend_mode::AlphaBlend) != 0)
            device_->SetRenderState(D3DRS_DESTBLEND,
                                    (mode & blend_mode::AlphaBlend) != 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
        if ((changed & blend_mode::DepthWrite) != 0)
            device_->SetRenderState(D3DRS_ZWRITEENABLE, (mode & blend_mode::DepthWrite) != 0 ? TRUE : FALSE);
        if ((changed & blend_mode::ColourAdd) != 0)
            device_->SetTextureStageState(0, D3DTSS_COLOROP,
                                          (mode & blend_mode::ColourAdd) != 0 ? D3DTOP_ADD : D3DTOP_MODULATE);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    // Stored last, because the comparison above needs the previous mode.
    blendMode_ = mode;
}

// Stage 0 and the second stage each remember their bound texture, and a repeated one costs no
// device call. A texture set on the device by other means would go unnoticed here.
void QTM_Impl::bindTexture(DWORD stage, QTM_Texture texture)
{
    QTM_Texture& bound = stage == 0 ? texture_ : secondTexture_;
    if (bound == texture)
        return;
    device_->SetTexture(stage, asTexture(texture));
    bound = texture;
}

void QTM_Impl::Gfx_DrawLine(float x1, float y1, float x2, float y2, uint32_t color, float z)
{
    if (vertexArray_ == nullptr)
        return;
    // A line is drawn untextured in one fixed blend mode, so anything else left by the previous
    // primitive starts a new batch.
    if (primitiveType_ != primitive_type::Lines || primitiveCount_ >= kMaxLines || texture_ != 0 ||
        secondTexture_ != 0 || blendMode_ != kLineBlendMode) {
        flushBatch(false);
        if (vertexArray_ == nullptr)
            return;
        primitiveType_ = primitive_type::Lines;
        if (blendMode_ != kLineBlendMode)
            applyBlendMode(kLineBlendMode);
        bindTexture(0, 0);
        bindTexture(1, 0);
    }
    // The count before the increment is the line's index: with 3 lines queued, the next one starts
    // at vertex 6.
    EngineVertex* vertex = vertexArray_ + primitiveCount_ * 2;
    vertex[0] = EngineVertex{x1, y1, z, color, 0.0f, 0.0f, 0.0f, 0.0f};
    vertex[1] = EngineVertex{x2, y2, z, color, 0.0f, 0.0f, 0.0f, 0.0f};
    ++primitiveCount_;
}

void QTM_Impl::Gfx_DrawTriangle(const EngineTriangle* triangle)
{
    if (vertexArray_ == nullptr || triangle == nullptr)
        return;
    if (primitiveType_ != primitive_type::Triangles || primitiveCount_ >= kMaxTriangles ||
        triangle->texture != texture_ || triangle->blend != blendMode_) {
        flushBatch(false);
        if (vertexArray_ == nullptr)
            return;
        primitiveType_ = primitive_type::Triangles;
        if (triangle->blend != blendMode_)
            applyBlendMode(triangle->blend);
        // Runs after the flush, so the triangles already queued were still drawn with their own
        // texture.
        bindTexture(0, triangle->texture);
        bindTexture(1, 0);
    }
    // The triangle holds its vertices in the buffer's own layout, so they are copied as they are.
    std::memcpy(vertexArray_ + primitiveCount_ * 3, triangle->v, sizeof triangle->v);
    ++primitiveCount_;
}

// The second argument is ignored; the call behaves just like Gfx_DrawQuad.
void QTM_Impl::Gfx_DrawQuadAlt(const EngineQuad* quad, uint32_t)
{
    Gfx_DrawQuad(quad);
}

void QTM_Impl::Gfx_DrawQuad(const EngineQuad* quad)
{
    if (vertexArray_ == nullptr || quad == nullptr)
        return;
    // Both textures are compared, since either one changing would alter the quads already queued.
    if (primitiveType_ != primitive_type::Quads || primitiveCount_ >= kMaxQuads || quad->texture != texture_ ||
        quad->secondTexture != secondTexture_ || quad->blend != blendMode_) {
        flushBatch(false);
        if (vertexArray_ == nullptr)
            return;
        primitiveType_ = primitive_type::Quads;
        if (quad->blend != blendMode_)
            applyBlendMode(quad->blend);
        bindTexture(0, quad->texture);
        bindTexture(1, quad->secondTexture);
    }
    if (quad->secondTexture != 0)
        setSecondStageTransform(*quad);
    std::memcpy(vertexArray_ + primitiveCount_ * 4, quad->v, sizeof quad->v);
    ++primitiveCount_;
}

void QTM_Impl::setSecondStageTransform(const EngineQuad& quad)
{
    // Maps the quad's stage-0 coordinates onto the second texture so that it
    // keeps its own texel scale, moved by the second-stage offset.
    const float firstWidth = static_cast<float>(Texture_Width(quad.texture, false));
    const float firstHeight = static_cast<float>(Texture_Height(quad.texture, false));
    const float secondWidth = static_cast<float>(Texture_Width(quad.secondTexture, false));
    const float secondHeight = static_cast<float>(Texture_Height(quad.secondTexture, false));
    // Width is measured from vertex 0 to 1 and height from 1 to 2, so the vertices must run around
    // the quad in order.
    const float spanU = quad.v[1].tx - quad.v[0].tx;
    const float spanV = quad.v[2].ty - quad.v[1].ty;
    const float secondSpanU = quad.v[1].tx2 - quad.v[0].tx2;
    const float secondSpanV = quad.v[2].ty2 - quad.v[1].ty2;

    // A degenerate quad or texture would divide by zero; that axis keeps scale 1.
    auto ratio = [](float numerator, float denominator) {
        return denominator != 0.0f ? numerator / denominator : 1.0f;
    };
    D3DXMATRIX transform;
    D3DXMatrixIdentity(&transform);
    // For a first texture 256 wide with span 0.5, and a second 64 wide with span 1, the ratio is
    // 128 / 64 = 2. A secondScaleU of 2 brings it down to 1.
    transform.m[0][0] = ratio(ratio(firstWidth * spanU, secondWidth * secondSpanU), quad.secondScaleU);
    transform.m[1][1] = ratio(ratio(firstHeight * spanV, secondHeight * secondSpanV), quad.secondScaleV);
    if (quad.secondOffsetU != 0.0f || quad.secondOffsetV != 0.0f) {
        // With two-component coordinates the third row acts as the translation. The sign is turned
        // because lowering the coordinates moves the picture in the positive direction.
        transform.m[2][0] = -quad.secondOffsetU;
        transform.m[2][1] = -quad.secondOffsetV;
    }
    device_->SetTransform(D3DTS_TEXTURE1, &transform);
}

// Lends the locked buffer to the caller, who writes vertices straight into it and then reports
// their number through Gfx_CommitBatch. Until then the count is 0, so any flush in between drops
// what was written.
EngineVertex* QTM_Impl::Gfx_BeginBatch(int32_t primitiveType, QTM_Texture texture, QTM_Texture secondTexture,
                                       int32_t blend, int32_t* maxPrimitives)
{
    // Only the three drawable types: a type below 2 has no vertex count to
    // divide the buffer by.
    if (vertexArray_ == nullptr || primitiveType < primitive_type::Lines || primitiveType > primitive_type::Quads)
        return nullptr;
    // Flushes even when no state changes, so the caller's vertices start at the beginning of the
    // buffer.
    flushBatch(false);
    if (vertexArray_ == nullptr)
        return nullptr;
    primitiveType_ = primitiveType;
    if (blend != blendMode_)
        applyBlendMode(blend);
    bindTexture(0, texture);
    bindTexture(1, secondTexture);
    // The type's number is also its count of vertices per primitive, which is what makes this
    // division work.
    if (maxPrimitives != nullptr)
        *maxPrimitives = kVertexCapacity / primitiveType;
    return vertexArray_;
}

void QTM_Impl::Gfx_CommitBatch(int32_t primitives)
{
    if (vertexArray_ == nullptr)
        return;
    // Never more than the buffer holds for this type: the draw would read
    // vertices (or quad indices) that do not exist.
    const int32_t limit = primitiveType_ == primitive_type::Quads ? kMaxQuads : kVertexCapacity / primitiveType_;
    // Replaces the count instead of adding to it, so a second commit overrides the first. A
    // negative number becomes 0 and draws nothing.
    primitiveCount_ = primitives < 0 ? 0 : (primitives > limit ? limit : primitives);
}

// Queued primitives are drawn first, as they would otherwise take on the new filter. Only stage 0
// is changed; the second texture's filter stays as it is.
void QTM_Impl::applyTextureFilter()
{
    flushBatch(false);
    const DWORD filter = textureFilter_ ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
}

void QTM_Impl::applyTextureClamp()
{
    // The addressing mode applies at draw time, so what is queued must go out under the old one.
    flushBatch(false);
    const DWORD addressing = clampTextures_ ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, addressing);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, addressing);
}
