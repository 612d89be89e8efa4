#pragma once

#include <ogg/ogg.h>

namespace wf {

// A data packet (first bit clear) of an intra frame (second bit clear): it
// decodes the same whatever the decoder saw before.
bool isKeyframe(const ogg_packet& packet);

// Whether libtheora's decoder makes a picture of this data packet, told from
// the packet alone, without decoding it: an empty packet repeats the picture
// before it; a packet with its first bit set is a header; a keyframe whose
// three reserved bits after its quality indexes are not zero is refused.
// Every other packet decodes to a picture, however damaged. Bits past the
// end read as zeros, as the decoder reads them.
bool yieldsPicture(const ogg_packet& packet);

} // namespace wf
