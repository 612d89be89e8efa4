/*
 * Declares the interface through which textures are made and scenes drawn, together with the state
 * a concrete renderer works on. Textures come from the four factory calls, and drawing state such
 * as blend mode, clipping and transform is set through the calls around them. The protected fields
 * start with values for a renderer that has no size and no open scene yet.
 */
#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"
#include "screensaver/pr/texture.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace pr {

// Only pointers to it appear here, so the Direct3D 8 headers stay out; code that passes a result
// on as a Texture needs the full type.
class DX8Texture;

// The renderer: a device's texture factory and, when it owns the device,
// its scene and batch driver. Callers reach the operations by slot, so
// their order is fixed.
class Renderer : public ph::RefCounter {
public:
    struct ClipRect {
        // A corner and a size, not two corners: the area from (10, 20) to (110, 70) is 10, 20,
        // 100, 50.
        int32_t x, y, width, height;
    };

    ~Renderer() override = default;                                                    // 0
    // Inserting, removing or swapping a virtual function shifts the slots after it, so an addition
    // belongs after the last one.
    virtual bool init(HWND window, int32_t width, int32_t height) = 0;                 // 1
    virtual bool restore() = 0;                                                        // 2
    virtual void shutdown() = 0;                                                       // 3
    virtual bool beginScene() = 0;                                                     // 4
    virtual void endScene() = 0;                                                       // 5
    virtual void clear(uint32_t argb) = 0;                                             // 6
    virtual void setClipping(const ClipRect* rect) = 0;                                // 7
    virtual void setTransform(float x, float y, float dx, float dy, float rotation,
                              float hscale, float vscale) = 0;                         // 8
    // The factories return an owned reference, or null when no device
    // texture could be made.
    virtual DX8Texture* createTextureFromMemory(const void* bytes, uint32_t count,
                                                bool mipmaps) = 0;                     // 9
    // Either adopt the result into a ph::Pointer, as the font does, or release it by hand once
    // another owner holds its own reference, as the resource cache does.
    virtual DX8Texture* createTextureFromFile(const std::string& name, bool mipmaps) = 0; // 10
    virtual DX8Texture* createTexture(int32_t width, int32_t height) = 0;              // 11
    virtual DX8Texture* createVideoTexture(int32_t width, int32_t height) = 0;         // 12
    virtual void setBlendMode(int32_t mode) = 0;                                       // 13
    virtual bool createResources() = 0;                                                // 14
    virtual void unbindTexture() = 0;                                                  // 15
    // Here "final" is an ordinary parameter name; the word is special only in certain positions.
    virtual void flush(bool final) = 0;                                                // 16
    // These are pure too, so a concrete renderer must define them even if they do nothing.
    virtual void reserved1() = 0;                                                      // 17
    virtual void reserved2() = 0;                                                      // 18
    virtual void reserved3() = 0;                                                      // 19
    virtual void reserved4() = 0;                                                      // 20
    virtual void reserved5() = 0;                                                      // 21

protected:
    static constexpr uint32_t kInitialised = 1;
    enum PrimitiveKind : int32_t { Lines = 2, Triangles = 3, Quads = 4 };

    uint32_t flags_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool windowed_ = false;
    bool vsync_ = false;
    bool zBuffer_ = false;
    bool clampTextures_ = false;
    int32_t textureFilter_ = 2;  // linear
    // A counted pointer, so the texture stays alive while it is held here.
    ph::Pointer<Texture> currentTexture_;
    void* vertices_ = nullptr;   // the locked vertex buffer while a scene is open
    int32_t primitiveKind_ = Quads;
    int32_t batchCount_ = 0;
    // The same starting value that sprites give their quads.
    int32_t blendMode_ = 2;
};

} // namespace pr
