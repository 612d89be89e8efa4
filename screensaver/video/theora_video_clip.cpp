#include "screensaver/video/theora_video_clip.h"

#include "screensaver/video/plane_rows.h"
#include "screensaver/video/theora_packet.h"
#include "screensaver/video/ycbcr_packing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace wf {
namespace {

bool isPlayable(const th_info& info)
{
    // The decoder's buffers follow the coded frame, which a header may claim
    // far larger than the picture it holds: bound both alike.
    return info.pic_width > 0 && info.pic_height > 0
        && uint64_t(info.pic_width) * info.pic_height <= TheoraVideoClip::MaxPicturePixels
        && uint64_t(info.frame_width) * info.frame_height <= TheoraVideoClip::MaxPicturePixels
        && info.fps_numerator > 0 && info.fps_denominator > 0
        && info.pixel_fmt != TH_PF_RSVD;
}

} // namespace

TheoraVideoClip::TheoraVideoClip(ph::IInputStream* input) : input_(input)
{
    std::memset(planes_, 0, sizeof(planes_));
    ogg_sync_init(&sync_);
    th_info_init(&info_);
    th_comment_init(&comment_);
    if (!input_)
        return;
    scanHeaders();
    if (videoStream_)
        completeHeaders();
}

TheoraVideoClip::~TheoraVideoClip()
{
    if (decoder_)
        th_decode_free(decoder_);
    if (setup_)
        th_setup_free(setup_);
    th_comment_clear(&comment_);
    th_info_clear(&info_);
    videoStream_ = nullptr;
    streams_.clear();
    ogg_sync_clear(&sync_);
    queue_.clear();
    input_.reset();
}

bool TheoraVideoClip::isOpen()
{
    return videoStream_ != nullptr;
}

FrameSize TheoraVideoClip::frameSize()
{
    return {static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
}

bool TheoraVideoClip::isFinished()
{
    return finished_;
}

float TheoraVideoClip::duration()
{
    return duration_;
}

bool TheoraVideoClip::readPage(ogg_page& page)
{
    for (;;) {
        int result;
        // A negative result means libogg skipped bytes to resynchronise; the
        // data after them may already hold a page.
        while ((result = ogg_sync_pageout(&sync_, &page)) < 0) {
        }
        if (result > 0)
            return true;
        if (inputEnded_ || input_->eof()) {
            if (tailPadded_)
                return false;
            // A damaged page header near the end can claim more body than is
            // left, and libogg would wait for it for ever, holding the good
            // pages behind it. Zeros (never a page) complete it so that it
            // fails its checksum and libogg resynchronises on what follows.
            tailPadded_ = true;
            char* padding = ogg_sync_buffer(&sync_, MaxPageBytes);
            if (!padding)
                return false;
            std::memset(padding, 0, MaxPageBytes);
            ogg_sync_wrote(&sync_, MaxPageBytes);
            continue;
        }
        // Ask only for what is left: a stream may refuse a read past its end
        // instead of delivering the tail.
        uint32_t wanted = ReadBlockBytes;
        const uint32_t size = input_->size();
        const uint32_t position = input_->tell();
        if (size > position && size - position < wanted)
            wanted = size - position;
        char* buffer = ogg_sync_buffer(&sync_, wanted);
        if (!buffer)
            return false;
        uint32_t delivered = input_->read(buffer, wanted);
        if (delivered > wanted)
            delivered = 0;
        ogg_sync_wrote(&sync_, static_cast<long>(delivered));
        // A stream that delivers nothing has ended, whatever its eof() says.
        if (delivered == 0)
            inputEnded_ = true;
    }
}

bool TheoraVideoClip::readPacket(OggStream& stream, ogg_packet& packet)
{
    for (;;) {
        if (stream.packetOut(packet) == 1)
            return true;
        ogg_page page;
        if (!readPage(page))
            return false;
        auto found = streams_.find(ogg_page_serialno(&page));
        if (found != streams_.end())
            found->second->pageIn(page);
    }
}

void TheoraVideoClip::scanHeaders()
{
    ogg_page page;
    for (uint32_t pageNumber = 0; readPage(page); ++pageNumber) {
        const int32_t serial = ogg_page_serialno(&page);
        if (!ogg_page_bos(&page)) {
            auto found = streams_.find(serial);
            if (found != streams_.end())
                found->second->pageIn(page);
            break;
        }
        ph::Pointer<OggStream> stream(new OggStream(serial), ph::adopt);
        if (videoStream_)
            continue; // only one video stream is played; the others' pages are dropped
        stream->pageIn(page);
        ogg_packet packet;
        if (stream->packetOut(packet) != 1)
            continue;
        th_comment_clear(&comment_);
        th_info_clear(&info_);
        th_info_init(&info_);
        th_comment_init(&comment_);
        if (setup_)
            th_setup_free(setup_);
        setup_ = nullptr;
        if (th_decode_headerin(&info_, &comment_, &setup_, &packet) > 0 && isPlayable(info_)) {
            stream->isVideo = true;
            streams_[serial] = stream;
            videoStream_ = stream.get();
            videoOpeningPage_ = pageNumber;
            headerPackets_ = 1;
        }
    }
    if (videoStream_) {
        width_ = info_.pic_width;
        height_ = info_.pic_height;
    }
}

void TheoraVideoClip::completeHeaders()
{
    ogg_packet packet;
    bool havePacket = false;
    while ((havePacket = readPacket(*videoStream_, packet))) {
        if (th_decode_headerin(&info_, &comment_, &setup_, &packet) <= 0)
            break;
        ++headerPackets_;
    }
    // Without the setup header (input cut inside the headers) no decoder is
    // made and no picture is ever produced.
    if (!setup_)
        return;
    makeDecoder();
    // The first data packet, which ended the headers: picture 0.
    if (havePacket && decoder_ && yieldsPicture(packet)) {
        if (queue_.push(packet))
            firstPassPictures_ = 1;
        else
            passBroken_ = rewindPaused_ = true;
    }
    fillQueue();
}

bool TheoraVideoClip::makeDecoder()
{
    if (decoder_)
        th_decode_free(decoder_);
    decoder_ = th_decode_alloc(&info_, setup_);
    decoderRefersToThisPass_ = true;
    return decoder_ != nullptr;
}

// Decodes the next picture of the current pass from its packet, one that
// yieldsPicture; when `wanted`, takes its planes into planes_ (whoever hands
// them out checks that they cover the picture). The pass counts the picture
// whatever happens: the first pass counted it when it read the packet. False
// when it could not be decoded.
bool TheoraVideoClip::decodePicture(const ogg_packet& packet, bool wanted)
{
    ++passPictures_;
    if (decodesLeft_ > 0)
        --decodesLeft_;
    // A keyframe decodes the same whatever the decoder saw before, and the
    // pictures after it refer back no further. Anything else at the start of
    // a rewound pass would refer to the pictures of the pass before, where
    // the first pass had none: it gets a decoder that has seen nothing.
    if (!decoderRefersToThisPass_ && !isKeyframe(packet) && !makeDecoder())
        return false;
    // The empty packet of a repeated picture is a frame too: it shows the
    // picture before it again for its own frame period. Dropping it would
    // shorten the movie and run every later picture early.
    const int result = th_decode_packetin(decoder_, &packet, nullptr);
    if (result != 0 && result != TH_DUPFRAME)
        return false;
    decoderRefersToThisPass_ = true;
    if (!wanted)
        return true;
    return th_decode_ycbcr_out(decoder_, planes_) == 0;
}

PictureRegion TheoraVideoClip::pictureRegion() const
{
    return PictureRegion{info_.pic_x, info_.pic_y, width_, height_};
}

// The packet of the current pass's next picture: the oldest queued one, or
// else the next one of the input that makes a picture. False when the input
// failed or ended.
bool TheoraVideoClip::nextPicturePacket(ogg_packet& packet, bool& fromQueue)
{
    fromQueue = !queue_.empty();
    if (fromQueue) {
        packet = queue_.front();
        return true;
    }
    while (readPacket(*videoStream_, packet)) {
        if (decoder_ && yieldsPicture(packet))
            return true;
    }
    return false;
}

// Reads the current pass on to where the first pass got, then at most
// `newPackets` packets further, the first pass's next packets. Each packet
// that makes a picture is queued; the others are dropped, as the decoder
// would refuse them.
void TheoraVideoClip::readAhead(uint32_t newPackets)
{
    for (;;) {
        const uint64_t readPictures = uint64_t(passPictures_) + queue_.size();
        const bool beyondFirstPass = readPictures >= firstPassPictures_;
        if (beyondFirstPass) {
            if (newPackets == 0)
                return;
            --newPackets;
        }
        ogg_packet packet;
        if (!readPacket(*videoStream_, packet)) {
            // Short of where the first pass got, the input failed; there, the
            // movie has ended.
            if (beyondFirstPass)
                reachEnd();
            else
                passBroken_ = rewindPaused_ = true;
            return;
        }
        if (!decoder_ || !yieldsPicture(packet))
            continue;
        if (!queue_.push(packet)) {
            passBroken_ = rewindPaused_ = true;
            return;
        }
        if (readPictures + 1 > firstPassPictures_)
            firstPassPictures_ = static_cast<uint32_t>(readPictures + 1);
        decodeBehindTheClock();
    }
}

// Pictures up to the last one asked for are never asked for going forward
// (the clock left them behind, or they came too late): they are decoded now,
// not packed, so that the queue holds only pictures ahead of the clock and
// the work stays spread over the calls. What the call's bound leaves of them
// waits for the next call's decoding.
void TheoraVideoClip::decodeBehindTheClock()
{
    if (lastIndex_ == -1)
        return;
    while (decodesLeft_ > 0 && !queue_.empty() && passPictures_ <= static_cast<uint32_t>(lastIndex_)) {
        decodePicture(queue_.front(), false);
        queue_.pop();
    }
}

void TheoraVideoClip::reachEnd()
{
    if (finished_)
        return;
    if (firstPassPictures_ > 0) {
        const uint32_t ticks = firstPassPictures_ * info_.fps_denominator;
        duration_ = static_cast<float>(double(ticks) / double(info_.fps_numerator));
    }
    finished_ = true;
}

void TheoraVideoClip::fillQueue()
{
    if (finished_ || !videoStream_)
        return;
    if (lastIndex_ != -1 && int64_t(firstPassPictures_) >= int64_t(lastIndex_) + 10)
        return;
    if (passBroken_ && !restartPass())
        return;
    readAhead(10);
}

bool TheoraVideoClip::rewind()
{
    if (!setup_ || !input_->seek(0))
        return false;
    passBroken_ = true;
    ogg_sync_reset(&sync_);
    inputEnded_ = false;
    tailPadded_ = false;
    videoStream_->reset();
    passPictures_ = 0;
    queue_.clear();
    // The decoder is kept: a new one would take its memory afresh on every
    // loop. It still holds the pictures of the pass before until its first
    // keyframe (see decodePicture).
    decoderRefersToThisPass_ = false;
    if (!decoder_ && !makeDecoder())
        return false;
    // The leading beginning-of-stream pages as the header scan took them:
    // only the one that opened the video stream is fed to it.
    ogg_page page;
    for (uint32_t pageNumber = 0; readPage(page); ++pageNumber) {
        if (!ogg_page_bos(&page)) {
            if (ogg_page_serialno(&page) == videoStream_->serialNumber)
                videoStream_->pageIn(page);
            break;
        }
        if (pageNumber == videoOpeningPage_)
            videoStream_->pageIn(page);
    }
    ogg_packet packet;
    for (uint32_t skipped = 0; skipped < headerPackets_; ++skipped) {
        if (!readPacket(*videoStream_, packet))
            return false;
    }
    passBroken_ = false;
    return true;
}

bool TheoraVideoClip::restartPass()
{
    if (rewindPaused_)
        return false;
    if (rewind())
        return true;
    rewindPaused_ = true;
    return false;
}

ph::Pointer<VideoFrame>* TheoraVideoClip::handOutBuffer(uint32_t pixelCount)
{
    ph::Pointer<VideoFrame>* slot = nullptr;
    for (auto& buffer : handedOut_) {
        if (!buffer || (buffer->refCount() == 1 && buffer->count == pixelCount)) {
            slot = &buffer;
            break;
        }
    }
    // Both still held by the caller: a new buffer takes the older turn.
    if (!slot) {
        std::swap(handedOut_[0], handedOut_[1]);
        handedOut_[1].reset();
        slot = &handedOut_[1];
    }
    if (!*slot) {
        slot->adopt(new VideoFrame(pixelCount, -1));
        if ((*slot)->count != pixelCount) {
            slot->reset();
            return nullptr;
        }
    }
    return slot;
}

// Decodes the current pass on toward picture `index` (rewinding first when
// the pass is past it), as far as the call's bound lets it; true with that
// picture's planes in planes_. Stopped short by the bound, it leaves the
// picture owed (catchingUp_).
bool TheoraVideoClip::decodeUpTo(uint32_t index)
{
    if ((passBroken_ || passPictures_ > index) && !restartPass())
        return false;
    while (passPictures_ <= index) {
        if (decodesLeft_ == 0) {
            catchingUp_ = true;
            return false;
        }
        ogg_packet packet;
        bool fromQueue = false;
        if (!nextPicturePacket(packet, fromQueue)) {
            passBroken_ = rewindPaused_ = true;
            return false;
        }
        const bool asked = passPictures_ == index;
        const bool done = decodePicture(packet, asked);
        if (fromQueue)
            queue_.pop();
        if (asked)
            return done;
    }
    return false;
}

uint32_t TheoraVideoClip::indexAt(float time) const
{
    const float ticks = std::trunc(time * static_cast<float>(info_.fps_numerator));
    // Out of the 64-bit range (or NaN) the hardware conversion gives
    // 0x8000000000000000, whose low 32 bits are 0.
    if (!(ticks > -9.2e18f && ticks < 9.2e18f))
        return 0;
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ticks)));
    return low / info_.fps_denominator;
}

// The clock's rule for both answers: the picture at `time` decoded into
// planes_, with its index, or false when there is nothing new to show. A
// picture comes only when the index changes, or at the same index while the
// bound left its picture owed; picture 0 is no exception, so the first call
// shows the movie's first picture, and so does every wrap back to it.
// `newIndex` says whether the index changed: only then does the caller read
// ahead (fillQueue), and only once it has taken the picture out of planes_,
// so that what the read-ahead decodes cannot overwrite a picture being
// handed out.
bool TheoraVideoClip::decodePictureAt(float time, uint32_t& index, bool& newIndex)
{
    newIndex = false;
    if (!videoStream_ || lending_)
        return false;
    decodesLeft_ = MaxDecodesPerCall;
    if (duration_ > 0 && time > duration_)
        time -= duration_;
    index = indexAt(time);
    if (index == static_cast<uint32_t>(lastIndex_)) {
        if (!catchingUp_)
            return false;
        catchingUp_ = false;
        return decodeUpTo(index);
    }
    newIndex = true;
    catchingUp_ = false;
    if (index < static_cast<uint32_t>(lastIndex_))
        rewindPaused_ = false; // the clock went back: a failed rewind may work now
    lastIndex_ = static_cast<int32_t>(index);
    return firstPassPictures_ > index && decodeUpTo(index);
}

ph::Pointer<ph::Data<unsigned int>> TheoraVideoClip::frameAt(float time)
{
    uint32_t index = 0;
    bool newIndex = false;
    ph::Pointer<VideoFrame> picture;
    if (decodePictureAt(time, index, newIndex)) {
        ph::Pointer<VideoFrame>* buffer = handOutBuffer(width_ * height_);
        if (buffer && packYCbCr(planes_, pictureRegion(), (*buffer)->elements)) {
            (*buffer)->frameNumber = static_cast<int32_t>(index);
            picture = *buffer;
        }
    }
    if (newIndex)
        fillQueue();
    return picture;
}

bool TheoraVideoClip::lendPictureAt(float time, const PictureUse& use)
{
    uint32_t index = 0;
    bool newIndex = false;
    bool lent = false;
    if (decodePictureAt(time, index, newIndex)) {
        const PlaneRows rows(planes_, pictureRegion());
        if (rows && use) {
            // Cleared however `use` ends.
            struct Lending {
                bool& flag;
                explicit Lending(bool& f) : flag(f) { flag = true; }
                ~Lending() { flag = false; }
            } lending(lending_);
            use(rows, static_cast<int32_t>(index));
            lent = true;
        }
    }
    if (newIndex)
        fillQueue();
    return lent;
}

} // namespace wf
