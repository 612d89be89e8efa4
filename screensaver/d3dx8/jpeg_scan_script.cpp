/*
 * Keeps a record of what each component of a JPEG frame has had coded and refuses scans that
 * cannot follow from it. startFrame has to succeed first: it works out block counts and marks the
 * coefficients as not coded. acceptScan then matches a parsed scan header to those components,
 * checks and advances their record, and weighs the entropy bytes against the blocks covered. The
 * record is not rolled back when a scan is refused, so a refusal ends the use of the object, and
 * jpegSegmentsAcceptable returns at once.
 */
#include "screensaver/d3dx8/jpeg_scan_script.h"

#include <algorithm>

namespace d3dx8 {
namespace {

uint64_t divideRoundingUp(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

// Whether a scan with approximation bits `high`/`low` may code a coefficient
// last coded down to bit `codedTo` (or never coded: -1). The standard allows
// bit positions up to 13.
bool refines(int codedTo, unsigned high, unsigned low) {
  // A high of 0 marks a first pass. After a pass with low = 2, high 2 with low 1 is accepted, but
  // high 2 with low 0 skips a bit and is refused.
  if (high == 0) return codedTo < 0 && low <= 13;
  return codedTo == int(high) && low + 1 == high;
}

}  // namespace

bool readJpegScanHeader(const uint8_t* contents, size_t length, JpegScanHeader& header) {
  if (length < 1) return false;
  const size_t count = contents[0];
  // One count byte, two bytes per component and three closing bytes: three components need 10.
  if (count < 1 || count > 4 || length < 1 + 2 * count + 3) return false;
  // The caller reuses one header object for successive scans, so the previous scan's components
  // must go.
  header.components.clear();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t tables = contents[2 + 2 * i];
    header.components.push_back({contents[1 + 2 * i], unsigned(tables >> 4), unsigned(tables & 15)});
  }
  header.spectralStart = contents[1 + 2 * count];
  header.spectralEnd = contents[2 + 2 * count];
  header.approximationHigh = contents[3 + 2 * count] >> 4;
  header.approximationLow = contents[3 + 2 * count] & 15;
  return true;
}

bool JpegScanScript::startFrame(const uint8_t* header, size_t length, bool progressive) {
  // A non-empty components_ means a frame was already accepted. Six bytes are needed to reach the
  // component count; byte 0, the sample precision, is not examined.
  if (!components_.empty() || length < 6) return false;
  const unsigned height = unsigned(header[1]) << 8 | header[2];
  const unsigned width = unsigned(header[3]) << 8 | header[4];
  const size_t count = header[5];
  if (width == 0 || height == 0 || count == 0 || length < 6 + 3 * count) return false;
  // Filled aside and moved in at the end, so a refused header leaves the script without a frame.
  std::vector<Component> components(count);
  unsigned widest = 1, tallest = 1;
  for (size_t i = 0; i < count; ++i) {
    Component& component = components[i];
    component.id = header[6 + 3 * i];
    component.horizontal = header[7 + 3 * i] >> 4;
    component.vertical = header[7 + 3 * i] & 15;
    if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1 || component.vertical > 4) {
      return false;
    }
    std::fill(std::begin(component.codedTo), std::end(component.codedTo), kNotCoded);
    widest = std::max(widest, component.horizontal);
    tallest = std::max(tallest, component.vertical);
  }
  for (Component& component : components) {
    // A component is scaled by its factor relative to the largest. At width 100 with factors 2 and
    // 1, the first has 100 columns, or 13 blocks, and the second 50 columns, or 7 blocks.
    const uint64_t columns = divideRoundingUp(uint64_t(width) * component.horizontal, widest);
    const uint64_t rows = divideRoundingUp(uint64_t(height) * component.vertical, tallest);
    component.blocks = divideRoundingUp(columns, 8) * divideRoundingUp(rows, 8);
  }
  mcuColumns_ = divideRoundingUp(width, 8 * widest);
  mcuRows_ = divideRoundingUp(height, 8 * tallest);
  progressive_ = progressive;
  components_ = std::move(components);
  return true;
}

bool JpegScanScript::acceptScan(const JpegScanHeader& scan, size_t entropyBytes) {
  // Before any frame components_ is empty, so every scan fails here.
  if (scan.components.empty() || scan.components.size() > components_.size()) return false;
  std::vector<Component*> scanned;
  for (const JpegScanHeader::Component& named : scan.components) {
    const auto component = std::find_if(components_.begin(), components_.end(),
                                        [&](const Component& c) { return c.id == named.id; });
    if (component == components_.end()) return false;
    scanned.push_back(&*component);
  }

  if (progressive_) {
    if (!acceptProgression(scanned, scan)) return false;
  } else {
    // Marking while checking also refuses a scan that names the same component twice.
    for (Component* component : scanned) {
      if (component->scanned) return false;
      component->scanned = true;
    }
  }
  // DC refinement scans count too. A component of 169 blocks needs at least 22 bytes, since 21
  // hold just 168 bits.
  const bool codesDc = !progressive_ || scan.spectralStart == 0;
  return !codesDc || uint64_t(entropyBytes) * 8 >= blocksCovered(scanned);
}

bool JpegScanScript::acceptProgression(const std::vector<Component*>& components, const JpegScanHeader& scan) {
  const unsigned start = scan.spectralStart, end = scan.spectralEnd;
  const unsigned high = scan.approximationHigh, low = scan.approximationLow;
  if (start == 0) {
    if (end != 0) return false;  // DC and AC never share a scan
    for (Component* component : components) {
      if (!refines(component->codedTo[0], high, low)) return false;
      component->codedTo[0] = int(low);
    }
    return true;
  }
  // An AC scan names a single component and a band within 1 to 63.
  if (components.size() != 1 || end > 63 || start > end) return false;
  Component& component = *components[0];
  if (component.codedTo[0] < 0) return false;  // AC coefficients come after the DC one
  // The whole band is checked before any of it is marked. Its coefficients may have been coded in
  // separate bands, as long as all now stand at the same bit.
  for (unsigned k = start; k <= end; ++k) {
    if (!refines(component.codedTo[k], high, low)) return false;
  }
  std::fill(component.codedTo + start, component.codedTo + end + 1, int(low));
  return true;
}

// A scan of one component walks that component's own blocks; a scan of
// several walks whole MCUs, each holding every named component's blocks.
uint64_t JpegScanScript::blocksCovered(const std::vector<Component*>& components) const {
  if (components.size() == 1) return components[0]->blocks;
  uint64_t blocksPerMcu = 0;
  for (const Component* component : components) blocksPerMcu += component->horizontal * component->vertical;
  // MCUs at the edges are counted whole, so this can exceed the sum of the components' own blocks.
  // A 100 × 100 picture with factors 2 × 2, 1 × 1 and 1 × 1 has 7 · 7 · 6 = 294, against 169 + 49
  // + 49 = 267.
  return mcuColumns_ * mcuRows_ * blocksPerMcu;
}

}  // namespace d3dx8
