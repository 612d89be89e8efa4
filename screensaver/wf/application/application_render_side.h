#pragma once

#include <cstdint>

class ResourceCache;

namespace wf {

// The renderer side the application owns: the process-wide render context
// and the font cache. Kept apart so that the application's lifecycle reads
// without the renderer's types.

// Makes the font cache (and with it the built-in "SystemFont").
void createFontCache();
// Makes the process-wide render context with the host's scale.
void createRenderContext(float scaleX, float scaleY);
// Destroys both; harmless when they were never made.
void destroyRenderSide();
// The font cache, or null before it is made.
ResourceCache* fontCache();

// One frame's scene: begin opens it on the render context (which takes an
// engine reference for the frame); end closes it and gives the reference
// back. A scene that could not be opened gives it back at once.
class FrameScene {
public:
    FrameScene() = default;
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;
    ~FrameScene();

    bool begin();
    // The frame's drawStamp, 1 to 1000.
    int32_t stamp() const { return stamp_; }
    void end();

private:
    bool open_ = false;
    int32_t stamp_ = 0;
};

} // namespace wf
