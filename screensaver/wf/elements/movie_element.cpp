#include "screensaver/wf/elements/movie_element.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/pr/animation.h"
#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/pr/texture.h"
#include "screensaver/video/theora_video_clip.h"
#include "screensaver/wf/elements/movie_element_clock.h"

#include <utility>

namespace wf {

MovieElement::MovieElement()
    : MovieElement([](ph::IInputStream* stream) -> VideoClip* { return new TheoraVideoClip(stream); })
{
}

MovieElement::MovieElement(ClipMaker makeClip) : makeClip_(std::move(makeClip))
{
    spriteFlags_ |= kRectangleHitOnly;
}

MovieElement::~MovieElement()
{
    if (loaded_) {
        texture_.reset();
        clip_.reset();
        loaded_ = false;
    }
}

void MovieElement::open(const std::string& path, const std::string& secondName)
{
    path_ = path;
    secondName_ = secondName;
    if (loaded_)
        return;

    ph::IInputStream* stream = ph::FileSystem::instance()->openRead(path, false);
    if (!stream) {
        if (logEnabled(LogWarning))
            LogLine(LogWarning) << "Can't open movie file: " << path;
        return;
    }
    clip_.adopt(makeClip_ ? makeClip_(stream) : nullptr);
    stream->release(); // the clip holds it

    if (clip_ && clip_->isOpen()) {
        prepareTexture();
        playbackTime_ = 0.0f;
        loaded_ = true;
        return;
    }
    if (logEnabled(LogError))
        LogLine(LogError) << "Theora stream not found in file: " << path;
    clip_.reset();
}

void MovieElement::prepareTexture()
{
    const FrameSize size = clip_->frameSize();
    // Without a renderer the texture stays null: the element still loads and its time runs, but
    // nothing is written or drawn.
    pr::VideoTexture* texture = nullptr;
    if (pr::DX8Renderer* renderer = pr::DX8Renderer::instance())
        texture = renderer->createVideoTexture(size.width, size.height);
    texture_.adopt(texture);

    auto* animation = new pr::Animation(texture_.get(), 0.0f, 0.0f, 0.0f, static_cast<float>(size.width),
                                        static_cast<float>(size.height));
    setAnimation(animation);
    // The element holds its own reference after setAnimation(), so the one from new is given up.
    animation->release();
}

FrameSize MovieElement::pictureSize() const
{
    if (!animation_)
        return {};
    return {static_cast<int32_t>(animation_->width()), static_cast<int32_t>(animation_->height())};
}

bool MovieElement::update(float dt)
{
    if (!loaded_)
        return true;
    playbackTime_ = advancePlaybackTime(playbackTime_, dt, clip_->duration());
    // Rows straight from the decoder: no whole picture of words is packed
    // only to be read again by the conversion. The clip lends them for the
    // length of this call only.
    pr::VideoTexture* texture = texture_.get();
    clip_->lendPictureAt(playbackTime_, [texture](const ph::YCbCrRows& rows, int32_t) {
        if (texture)
            texture->writeFrameRows(rows);
    });
    return true;
}

void MovieElement::drawContent()
{
    // Before a successful open() there is no animation, so nothing is drawn.
    if (!animation_ || !texture_)
        return;
    EngineQuad quad;
    if (!quadToDraw(quad))
        return;
    QTM* engine = QTM::create();
    // The second argument is unused by the engine.
    engine->Gfx_DrawQuadAlt(&quad, 0);
    engine->Release();
}

} // namespace wf
