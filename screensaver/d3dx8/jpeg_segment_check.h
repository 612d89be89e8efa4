// A look at a JPEG file's segments before the decoder sees them, for three
// kinds of hostile file the decoder (Debian's stb_image 2.27) does not stop
// by itself:
// - a Huffman table declaring more than 256 codes, which it writes past its
//   tables for;
// - a scan decoding with a Huffman table the file never defined, for which it
//   reads uninitialised tables and then far outside them;
// - scans the file cannot really hold (see jpeg_scan_script.h): each one walks
//   every block it names, so a few hundred bytes of scan headers on a
//   4096 x 4096 picture cost minutes; past kMaxJpegScans, scans are refused
//   whatever they hold.
#pragma once
#include <cstddef>
#include <cstdint>

namespace d3dx8 {

// Well beyond the scan scripts of real encoders (ten or so for a progressive
// colour picture).
constexpr unsigned kMaxJpegScans = 100;

// False when any Huffman table declares more than 256 codes or more than its
// segment holds, when a scan needs a Huffman table not defined before it,
// when a segment runs past the end of the block, when a scan is not one the
// frame could hold, and when the file has more than kMaxJpegScans scans.
// Files that are not JPEG, and damage this check does not look for, pass:
// the decoder refuses those itself.
bool jpegSegmentsAcceptable(const uint8_t* data, size_t size);

}  // namespace d3dx8
