#include "screensaver/video/theora_packet.h"

#include <cstdint>

namespace wf {
namespace {

// Most significant bit first, zeros past the end.
class BitReader {
public:
    BitReader(const unsigned char* bytes, long count) : bytes_(bytes), count_(count > 0 ? count : 0) {}

    uint32_t read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++position_) {
            const long byte = position_ >> 3;
            const uint32_t bit = byte < count_ ? (bytes_[byte] >> (7 - (position_ & 7))) & 1u : 0u;
            value = value << 1 | bit;
        }
        return value;
    }

private:
    const unsigned char* bytes_;
    long count_;
    long position_ = 0;
};

} // namespace

bool isKeyframe(const ogg_packet& packet)
{
    return packet.bytes > 0 && (packet.packet[0] & 0xC0) == 0;
}

bool yieldsPicture(const ogg_packet& packet)
{
    if (packet.bytes == 0)
        return true;
    BitReader bits(packet.packet, packet.bytes);
    if (bits.read(1) != 0)
        return false;
    const bool intra = bits.read(1) == 0;
    // One to three quality indexes of six bits, each but the last followed
    // by a set bit.
    bits.read(6);
    if (bits.read(1) != 0) {
        bits.read(6);
        if (bits.read(1) != 0)
            bits.read(6);
    }
    return !intra || bits.read(3) == 0;
}

} // namespace wf
