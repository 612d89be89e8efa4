#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <deque>
#include <vector>

namespace wf {

// Packets read ahead of the decoder, oldest first. Each is a copy: libogg's
// packet data lasts only until the stream's next call. The copies' buffers
// are reused, so steady playback does not allocate.
class PacketQueue {
public:
    bool empty() const { return queued_.empty(); }
    size_t size() const { return queued_.size(); }

    // False, queueing nothing, when memory runs out.
    bool push(const ogg_packet& packet);
    // The oldest packet; its bytes stay valid until pop() or clear().
    const ogg_packet& front() const { return queued_.front().packet; }
    void pop();
    void clear();

private:
    struct Entry {
        std::vector<unsigned char> bytes;
        ogg_packet packet;
    };
    std::deque<Entry> queued_;
    std::vector<std::vector<unsigned char>> spare_;
};

} // namespace wf
