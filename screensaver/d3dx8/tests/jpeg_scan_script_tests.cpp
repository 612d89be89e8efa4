// Which scans a JPEG frame could really hold: each component once in a
// sequential frame, the successive-approximation order in a progressive one,
// and at least a bit of data for each block a DC-coding scan walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screensaver/d3dx8/jpeg_scan_script.h"

namespace d3dx8 {
namespace {

// 64 x 32 pixels, three components sampled 4:2:0: luma (id 1) has 8 x 4
// blocks, each chroma component (ids 2, 3) 4 x 2; an MCU holds six blocks
// and the picture 4 x 2 MCUs, so an interleaved scan of all three walks 48.
std::vector<uint8_t> frameHeader() {
  return {8, 0, 32, 0, 64, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
}

struct Scan {
  std::vector<uint8_t> components;
  uint8_t spectralStart, spectralEnd, high, low;
  size_t entropyBytes;

  std::vector<uint8_t> header() const {
    std::vector<uint8_t> bytes = {uint8_t(components.size())};
    for (uint8_t id : components) bytes.insert(bytes.end(), {id, 0x00});
    bytes.insert(bytes.end(), {spectralStart, spectralEnd, uint8_t(high << 4 | low)});
    return bytes;
  }
};

// A scan of a sequential frame, with enough data unless told otherwise.
Scan sequential(std::vector<uint8_t> components, size_t entropyBytes = 100) {
  return {std::move(components), 0, 63, 0, 0, entropyBytes};
}
Scan dc(std::vector<uint8_t> components, uint8_t high, uint8_t low, size_t entropyBytes = 100) {
  return {std::move(components), 0, 0, high, low, entropyBytes};
}
Scan ac(uint8_t component, uint8_t start, uint8_t end, uint8_t high, uint8_t low) {
  return {{component}, start, end, high, low, 0};  // a run of empty bands needs next to no data
}

// Runs the scans in order; the number of the first refused, or -1.
int firstRefused(bool progressive, const std::vector<Scan>& scans) {
  JpegScanScript script;
  const std::vector<uint8_t> frame = frameHeader();
  if (!script.startFrame(frame.data(), frame.size(), progressive)) return -2;
  for (size_t i = 0; i < scans.size(); ++i) {
    const std::vector<uint8_t> bytes = scans[i].header();
    JpegScanHeader header;
    if (!readJpegScanHeader(bytes.data(), bytes.size(), header) || !script.acceptScan(header, scans[i].entropyBytes)) {
      return int(i);
    }
  }
  return -1;
}

struct ScriptCase {
  const char* what;
  std::vector<Scan> scans;
  int refused;  // the first scan refused, or -1
};

TEST(JpegScanScript, SequentialFramesCodeEachComponentOnce) {
  const ScriptCase cases[] = {
      {"one interleaved scan", {sequential({1, 2, 3})}, -1},
      {"a scan per component", {sequential({1}), sequential({2}), sequential({3})}, -1},
      {"the same scan twice", {sequential({1, 2, 3}), sequential({1, 2, 3})}, 1},
      {"luma again with the chroma", {sequential({1}), sequential({1, 2, 3})}, 1},
      {"one component named twice", {sequential({2, 2})}, 0},
      {"a component the frame lacks", {sequential({4})}, 0},
      {"48 blocks in 6 bytes", {sequential({1, 2, 3}, 6)}, -1},
      {"48 blocks in 5 bytes", {sequential({1, 2, 3}, 5)}, 0},
      {"32 luma blocks in 4 bytes", {sequential({1}, 4)}, -1},
      {"32 luma blocks in 3 bytes", {sequential({1}, 3)}, 0},
      {"8 chroma blocks in 1 byte", {sequential({2}, 1)}, -1},
      {"8 chroma blocks in no data", {sequential({2}, 0)}, 0},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(firstRefused(false, c.scans), c.refused) << c.what;
}

TEST(JpegScanScript, ProgressiveFramesFollowSuccessiveApproximation) {
  // The usual script of a progressive encoder for this frame.
  const std::vector<Scan> usual = {
      dc({1, 2, 3}, 0, 1), ac(1, 1, 5, 0, 2), ac(3, 1, 63, 0, 1), ac(2, 1, 63, 0, 1),
      ac(1, 6, 63, 0, 2),  ac(1, 1, 63, 2, 1), dc({1, 2, 3}, 1, 0), ac(3, 1, 63, 1, 0),
      ac(2, 1, 63, 1, 0),  ac(1, 1, 63, 1, 0)};
  std::vector<Scan> deepest = {dc({1}, 0, 13)};
  for (uint8_t bit = 13; bit > 0; --bit) deepest.push_back(dc({1}, bit, uint8_t(bit - 1), 4));
  deepest.push_back(ac(1, 1, 63, 0, 13));
  for (uint8_t bit = 13; bit > 0; --bit) deepest.push_back(ac(1, 1, 63, bit, uint8_t(bit - 1)));
  const ScriptCase cases[] = {
      {"the usual script", usual, -1},
      {"every bit in a pass of its own", deepest, -1},
      {"AC before DC", {ac(1, 1, 63, 0, 0)}, 0},
      {"AC after another component's DC", {dc({2}, 0, 0), ac(1, 1, 63, 0, 0)}, 1},
      {"DC first scan twice", {dc({1, 2, 3}, 0, 0), dc({1}, 0, 0)}, 1},
      {"a band's first scan twice", {dc({1}, 0, 0), ac(1, 1, 5, 0, 0), ac(1, 5, 9, 0, 0)}, 2},
      {"refining what was never coded", {dc({1}, 0, 1), ac(1, 1, 5, 1, 0)}, 1},
      {"refining from the wrong bit", {dc({1}, 0, 2), dc({1}, 1, 0)}, 1},
      {"refining by two bits", {dc({1}, 0, 2), dc({1}, 2, 0)}, 1},
      {"refining past the last bit", {dc({1}, 0, 0), dc({1}, 1, 0)}, 1},
      {"a bit position above 13", {dc({1}, 0, 14)}, 0},
      {"DC and AC in one scan", {Scan{{1}, 0, 5, 0, 0, 100}}, 0},
      {"AC of two components at once", {dc({1, 2, 3}, 0, 0), Scan{{1, 2}, 1, 63, 0, 0, 100}}, 1},
      {"a band ending before it starts", {dc({1}, 0, 0), ac(1, 9, 5, 0, 0)}, 1},
      {"a band past coefficient 63", {dc({1}, 0, 0), ac(1, 60, 64, 0, 0)}, 1},
      {"DC of 48 blocks in 5 bytes", {dc({1, 2, 3}, 0, 0, 5)}, 0},
      {"DC refinement of 32 blocks in 3 bytes", {dc({1}, 0, 1), dc({1}, 1, 0, 3)}, 1},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(firstRefused(true, c.scans), c.refused) << c.what;
}

TEST(JpegScanScript, FramesTheDecoderRefusesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> header;
  };
  const Case cases[] = {
      {"no height", {8, 0, 0, 0, 64, 1, 1, 0x11, 0}},
      {"no width", {8, 0, 32, 0, 0, 1, 1, 0x11, 0}},
      {"no components", {8, 0, 32, 0, 64, 0}},
      {"fewer components than it counts", {8, 0, 32, 0, 64, 2, 1, 0x11, 0}},
      {"a sampling factor of 0", {8, 0, 32, 0, 64, 1, 1, 0x01, 0}},
      {"a sampling factor of 5", {8, 0, 32, 0, 64, 1, 1, 0x15, 0}},
      {"cut short", {8, 0, 32}},
  };
  for (const Case& c : cases) {
    JpegScanScript script;
    EXPECT_FALSE(script.startFrame(c.header.data(), c.header.size(), false)) << c.what;
  }
  JpegScanScript script;
  const std::vector<uint8_t> bytes = sequential({1}).header();
  JpegScanHeader scan;
  ASSERT_TRUE(readJpegScanHeader(bytes.data(), bytes.size(), scan));
  EXPECT_FALSE(script.acceptScan(scan, 100)) << "a scan before any frame";
  const std::vector<uint8_t> frame = frameHeader();
  ASSERT_TRUE(script.startFrame(frame.data(), frame.size(), false));
  EXPECT_FALSE(script.startFrame(frame.data(), frame.size(), false)) << "a second frame";
  EXPECT_FALSE(readJpegScanHeader(bytes.data(), 3, scan)) << "a scan header cut short";
  const uint8_t noComponents[] = {0, 0, 63, 0};
  EXPECT_FALSE(readJpegScanHeader(noComponents, sizeof noComponents, scan)) << "a scan of no components";
}

}  // namespace
}  // namespace d3dx8
