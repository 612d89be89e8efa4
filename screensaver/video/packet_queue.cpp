/*
 * Queues packets as copies whose buffers circulate: push takes one from the spares and pop puts it
 * back, so a buffer is reallocated only when a packet outgrows it.
 */
#include "screensaver/video/packet_queue.h"

#include <new>
#include <utility>

namespace wf {

bool PacketQueue::push(const ogg_packet& packet)
{
    try {
        Entry entry;
        if (!spare_.empty()) {
            entry.bytes = std::move(spare_.back());
            spare_.pop_back();
        }
        const long count = packet.bytes > 0 ? packet.bytes : 0;
        entry.bytes.assign(packet.packet, packet.packet + count);
        entry.packet = packet;
        // The copied struct still points at libogg's bytes, so it is redirected to the entry's
        // own.
        entry.packet.packet = entry.bytes.data();
        entry.packet.bytes = count;
        queued_.push_back(std::move(entry)); // a moved vector keeps its buffer
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void PacketQueue::pop()
{
    try {
        spare_.push_back(std::move(queued_.front().bytes));
    } catch (const std::bad_alloc&) {
        // The buffer is freed instead of kept.
    }
    queued_.pop_front();
}

void PacketQueue::clear()
{
    while (!queued_.empty())
        pop();
}

} // namespace wf
