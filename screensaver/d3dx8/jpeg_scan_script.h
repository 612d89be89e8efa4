// The scans of a JPEG file, checked against its frame before the decoder
// runs them. Each scan makes the decoder walk every block of the components
// it names, whatever the scan's data holds: when that runs out, the decoder
// reads zeros. So a file of a few hundred bytes that declares a 4096 x 4096
// picture and names the same components in scan after scan costs about a
// second a scan in the sanitizer build. A scan is accepted only when the
// file could really hold it:
// - a sequential frame codes each component in one scan;
// - a progressive frame follows the successive-approximation rules: a
//   component's DC coefficient first, each coefficient's first scan once,
//   then refinements one bit at a time down from where the last scan left
//   it (at most 14 passes over a coefficient);
// - a scan that codes DC coefficients (any scan of a sequential frame) holds
//   at least one bit for each block it covers, which is the least any
//   encoder can write for a block.
// AC scans of a progressive frame can cover thousands of blocks with one
// end-of-band run, so they have no such bound; the DC data of the same
// component bounds their blocks instead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8 {

// What a scan header holds (the contents after its length): the components
// it names, each with its DC and AC table slots, its spectral band and its
// successive-approximation bits.
struct JpegScanHeader {
  struct Component {
    uint8_t id;
    unsigned dcTable, acTable;
  };
  std::vector<Component> components;
  unsigned spectralStart = 0, spectralEnd = 0, approximationHigh = 0, approximationLow = 0;
};

// False when the contents are too short for what they declare or name no
// components or more than four (the decoder refuses those).
bool readJpegScanHeader(const uint8_t* contents, size_t length, JpegScanHeader& header);

class JpegScanScript {
 public:
  // The contents of a frame header (after its length), and whether the
  // frame is progressive. False when the header cannot be read, describes a
  // picture the decoder refuses (no pixels, no components, sampling factors
  // outside 1-4) or comes after another frame.
  bool startFrame(const uint8_t* header, size_t length, bool progressive);

  // Whether the frame started is progressive (false before any frame).
  bool progressive() const { return progressive_; }

  // A scan and the number of entropy-coded bytes after its header, up to
  // the next marker that is not a restart. False when the scan breaks the
  // rules above, when it comes before any frame, or when it names a
  // component the frame does not have.
  bool acceptScan(const JpegScanHeader& scan, size_t entropyBytes);

 private:
  static constexpr int kNotCoded = -1;

  struct Component {
    uint8_t id = 0;
    unsigned horizontal = 1, vertical = 1;
    uint64_t blocks = 0;  // in a scan of this component alone
    bool scanned = false;
    // The bit each coefficient has been coded down to (progressive frames);
    // 0 is the DC coefficient.
    int codedTo[64];
  };

  bool acceptProgression(const std::vector<Component*>& components, const JpegScanHeader& scan);
  uint64_t blocksCovered(const std::vector<Component*>& components) const;

  bool progressive_ = false;
  uint64_t mcuColumns_ = 0, mcuRows_ = 0;
  std::vector<Component> components_;  // empty until a frame starts
};

}  // namespace d3dx8
