#pragma once

#include <cstdint>

class QTM;

namespace pr {

// Opens each frame on the engine and numbers it for the element tree's
// drawing. One exists, made during application start.
class RenderContext {
public:
    RenderContext();
    virtual ~RenderContext();

    // The one render context of the process, or null.
    static RenderContext* instance();
    // The engine reference taken by the last beginFrame; whoever ends the
    // frame releases it.
    static QTM* frameEngine();

    // Numbers the frame (1 … 1000, then 1 again), takes an engine reference
    // for it, opens the engine's scene on the back buffer and clears it.
    // False when the scene could not be opened.
    bool beginFrame();

    int32_t frameNumber() const { return frameNumber_; }

    int32_t frameNumber_ = 0;
    uint32_t clearColour = 0xFF000000;
    float horizontalScale = 1.0f;
    float verticalScale = 1.0f;
};

} // namespace pr
