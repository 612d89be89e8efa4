#include "screensaver/d3dx8/jpeg_segment_check.h"

#include "screensaver/d3dx8/jpeg_scan_script.h"

namespace d3dx8 {
namespace {

constexpr uint8_t kStartOfImage = 0xD8, kStartOfScan = 0xDA, kHuffmanTables = 0xC4,
                  kEndOfImage = 0xD9, kProgressiveFrame = 0xC2;

// The frame kinds the decoder takes: baseline, extended sequential and
// progressive.
bool isFrameHeader(uint8_t marker) { return marker >= 0xC0 && marker <= kProgressiveFrame; }

// Which Huffman tables the file has defined so far: bit 0-3 DC slots, 4-7 AC.
using DefinedTables = unsigned;
constexpr DefinedTables dcTable(unsigned slot) { return 1u << slot; }
constexpr DefinedTables acTable(unsigned slot) { return 1u << (4 + slot); }

bool isRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

bool isStandalone(uint8_t marker) {
  return marker == 0x01 || isRestart(marker) || marker == kStartOfImage;
}

// The tables of one segment: a class/slot byte, 16 code counts, then the codes.
// Adds the tables it defines to `defined`.
bool tablesFit(const uint8_t* segment, size_t length, DefinedTables& defined) {
  size_t at = 0;
  while (at < length) {
    if (length - at < 17) return false;
    unsigned codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += segment[at + i];
    if (codes > 256 || codes > length - at - 17) return false;
    const unsigned tableClass = segment[at] >> 4, slot = segment[at] & 15;
    if (slot < 4 && tableClass < 2) defined |= tableClass == 0 ? dcTable(slot) : acTable(slot);
    at += 17 + codes;
  }
  return true;
}

// The decoder keeps its tables in memory it does not clear, so a scan that
// decodes with a table the file never defined reads whatever was there,
// which sends its symbol lookup far outside the table. A scan header is
// refused when it names such a table for the decoding it asks for: DC and AC
// in a sequential frame; DC in a progressive frame's first DC scan, AC in its
// AC scans (DC refinement uses none). Slots above 3 the decoder refuses itself.
bool scanTablesDefined(const JpegScanHeader& scan, bool progressive, DefinedTables defined) {
  const bool usesDc = !progressive || (scan.spectralStart == 0 && scan.approximationHigh == 0);
  const bool usesAc = !progressive || scan.spectralStart != 0;
  for (const JpegScanHeader::Component& component : scan.components) {
    if (usesDc && component.dcTable < 4 && !(defined & dcTable(component.dcTable))) return false;
    if (usesAc && component.acTable < 4 && !(defined & acTable(component.acTable))) return false;
  }
  return true;
}

// After a scan header: entropy-coded bytes run to the next marker. As the
// decoder reads them, a 0xFF followed by any number of further 0xFF bytes
// and then a zero is one stuffed 0xFF, and followed by a restart code it is a
// restart: both belong to the data. Returns where the marker's 0xFF bytes
// start, or the end of the block.
size_t skipEntropyData(const uint8_t* data, size_t size, size_t at) {
  while (at < size) {
    if (data[at] != 0xFF) {
      ++at;
      continue;
    }
    size_t code = at + 1;
    while (code < size && data[code] == 0xFF) ++code;
    if (code < size && data[code] != 0 && !isRestart(data[code])) return at;
    at = code + 1;
  }
  return size;
}

}  // namespace

bool jpegSegmentsAcceptable(const uint8_t* data, size_t size) {
  // The decoder takes any run of 0xFF fill bytes before a marker, the first
  // one included.
  size_t at = 0;
  while (at < size && data[at] == 0xFF) ++at;
  if (at < 1 || at >= size || data[at] != kStartOfImage) return true;
  ++at;
  unsigned scans = 0;
  DefinedTables defined = 0;
  JpegScanScript script;
  JpegScanHeader scan;
  while (at + 1 < size) {
    if (data[at] != 0xFF) {  // junk between segments: the decoder skips it too
      ++at;
      continue;
    }
    const uint8_t marker = data[at + 1];
    at += 2;
    if (marker == 0xFF) {  // fill byte
      --at;
      continue;
    }
    if (isStandalone(marker)) continue;
    if (marker == kEndOfImage) return true;
    // A segment cut off by the end of the block: the decoder would read the
    // missing bytes as zeros (counts included) before noticing; the file is
    // truncated and fails anyway.
    if (at + 2 > size) return false;
    const size_t length = size_t(data[at]) << 8 | data[at + 1];
    if (length < 2 || length > size - at) return false;
    const uint8_t* contents = data + at + 2;
    if (marker == kHuffmanTables && !tablesFit(contents, length - 2, defined)) return false;
    if (isFrameHeader(marker) && !script.startFrame(contents, length - 2, marker == kProgressiveFrame)) return false;
    at += length;
    if (marker == kStartOfScan) {
      if (!readJpegScanHeader(contents, length - 2, scan) || !scanTablesDefined(scan, script.progressive(), defined) ||
          ++scans > kMaxJpegScans) {
        return false;
      }
      const size_t entropyStart = at;
      at = skipEntropyData(data, size, at);
      if (!script.acceptScan(scan, at - entropyStart)) return false;
    }
  }
  return true;
}

}  // namespace d3dx8
