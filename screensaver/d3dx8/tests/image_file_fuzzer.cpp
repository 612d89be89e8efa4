// Arbitrary bytes as an image file in memory, through the image decoder,
// which must fail cleanly or produce a picture of the size it reports, and
// through the DDS parser, every level of whose result must then decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "screensaver/d3dx8/dds_file.h"
#include "screensaver/d3dx8/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d3dx8::ArgbImage image;
  d3dx8::ImageDescription description;
  if (d3dx8::decodeImageFile(data, size, image, description)) {
    if (image.pixels.size() != size_t(image.width) * image.height ||
        image.width != description.width || image.height != description.height) {
      std::abort();
    }
  }
  d3dx8::DdsFile dds;
  if (d3dx8::parseDdsFile(data, size, dds)) {
    for (size_t level = 0; level < dds.levels.size(); ++level) {
      d3dx8::ArgbImage levelImage;
      if (!d3dx8::decodeDdsLevel(dds, level, levelImage)) std::abort();
    }
  }
  return 0;
}
