#pragma once

#include "screensaver/ph/input_stream.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/video/ogg_stream.h"
#include "screensaver/video/packet_queue.h"
#include "screensaver/video/video_clip.h"
#include "screensaver/video/video_frame.h"
#include "screensaver/video/ycbcr_packing.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstddef>
#include <cstdint>
#include <map>

namespace wf {

// An Ogg file's Theora stream as pictures by playback time.
//
// No decoded picture is kept. The clip reads packets ahead of the clock as a
// clip that decoded them would (up to ten at a time, about ten pictures
// ahead), counts the pictures they will make without decoding them
// (yieldsPicture), and decodes each picture when it is asked for, handing it
// out straight from the decoder's planes (packed by frameAt, lent as rows by
// lendPictureAt). So it answers every call as if it kept every picture of
// the movie, except that one call decodes at most MaxDecodesPerCall
// pictures: when the picture asked for lies further ahead of the decoder (the
// clock jumped after a stall), nothing is shown until the following calls,
// at the same index or a later one, have decoded their way there. When a
// picture behind the decoder is asked for again (the clock wrapped, or went
// back), it rewinds the input and decodes from the start up to that picture,
// under the same bound. When the input cannot go back, nothing is handed out
// until the rewind works, which is tried again on the next wrap.
class TheoraVideoClip : public VideoClip {
public:
    // Larger pictures (and coded frames) are refused: one packed picture of
    // this size is 64 MB.
    static constexpr uint64_t MaxPicturePixels = 4096u * 4096u;
    static constexpr uint32_t ReadBlockBytes = 8192;
    // Header, full segment table and the largest body an Ogg page can have.
    static constexpr long MaxPageBytes = 27 + 255 + 255 * 255;
    // Pictures one call decodes at most, whether it hands one out or only
    // catches up: a timer tick after a stall or a jump stays short.
    static constexpr uint32_t MaxDecodesPerCall = 10;

    explicit TheoraVideoClip(ph::IInputStream* input);
    ~TheoraVideoClip() override;

    bool isOpen() override;
    FrameSize frameSize() override;
    bool isFinished() override;
    float duration() override;
    ph::Pointer<ph::Data<unsigned int>> frameAt(float time) override;
    // The rows are the decoder's planes; a call from inside `use` gets no
    // picture, so the planes cannot change under the rows.
    bool lendPictureAt(float time, const PictureUse& use) override;

private:
    bool readPage(ogg_page& page);
    bool readPacket(OggStream& stream, ogg_packet& packet);
    void scanHeaders();
    void completeHeaders();
    bool makeDecoder();
    bool decodePicture(const ogg_packet& packet, bool wanted);
    PictureRegion pictureRegion() const;
    bool nextPicturePacket(ogg_packet& packet, bool& fromQueue);
    void readAhead(uint32_t newPackets);
    void decodeBehindTheClock();
    void reachEnd();
    void fillQueue();
    bool decodeUpTo(uint32_t index);
    bool decodePictureAt(float time, uint32_t& index, bool& newIndex);
    ph::Pointer<VideoFrame>* handOutBuffer(uint32_t pixelCount);
    bool rewind();
    bool restartPass();
    uint32_t indexAt(float time) const;

    ph::Pointer<ph::IInputStream> input_;
    ogg_sync_state sync_;
    OggStream* videoStream_ = nullptr;
    std::map<int32_t, ph::Pointer<OggStream>> streams_;
    th_info info_;
    th_comment comment_;
    th_setup_info* setup_ = nullptr;
    th_dec_ctx* decoder_ = nullptr;
    // False from a rewind until the decoder has decoded a keyframe of the
    // new pass or been made anew: until then the pictures it refers back to
    // are those of the pass before.
    bool decoderRefersToThisPass_ = true;
    th_ycbcr_buffer planes_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int32_t lastIndex_ = -1;
    float duration_ = -1.0f;
    bool finished_ = false;
    bool inputEnded_ = false;
    bool tailPadded_ = false;
    // Pictures the current call may still decode (MaxDecodesPerCall at its
    // start), and whether the picture of lastIndex_ is still owed: the bound
    // stopped its decoding short, so the following calls at the same index
    // go on with it.
    uint32_t decodesLeft_ = 0;
    bool catchingUp_ = false;
    // Inside a lendPictureAt's use of the planes.
    bool lending_ = false;

    // Which of the leading beginning-of-stream pages opened the video
    // stream, and how many of its packets are headers: a rewound pass takes
    // the same pages and skips the same packets as the first.
    uint32_t videoOpeningPage_ = 0;
    uint32_t headerPackets_ = 0;
    // Pictures of the first pass through the movie (they decide what
    // frameAt answers), and pictures decoded so far in the current pass,
    // which a rewind starts again. The queue holds the packets of the
    // current pass read but not decoded yet, each one a picture: pictures
    // passPictures_ and on.
    uint32_t firstPassPictures_ = 0;
    uint32_t passPictures_ = 0;
    PacketQueue queue_;
    // The current pass cannot go on: a rewind or its input failed before it
    // got back to where the first pass had been.
    bool passBroken_ = false;
    // A rewind or the pass after it failed; it is tried again once the clock
    // goes back (the next wrap), not on every picture meanwhile, which would
    // decode the same pictures over and over.
    bool rewindPaused_ = false;
    // Buffers of pictures handed out, reused once the caller has let go of
    // them: the caller keeps the picture on screen while it asks for the
    // next, so two take turns.
    ph::Pointer<VideoFrame> handedOut_[2];
};

} // namespace wf
