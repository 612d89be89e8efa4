# Writes the C++ source that carries the built-in font in the binary: the
# glyph image as bytes and the description as a zero-terminated text.
# Run as: cmake -DIMAGE=<png> -DDESCRIPTION=<txt> -DOUTPUT=<cpp> -P embed_system_font.cmake
function(byte_list file out_var out_size)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the list into lines of 16 bytes to keep the source readable.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
  set(${out_size} ${size} PARENT_SCOPE)
endfunction()

byte_list(${IMAGE} image_bytes image_size)
byte_list(${DESCRIPTION} text_bytes text_size)
math(EXPR text_size_with_zero "${text_size} + 1")

file(WRITE ${OUTPUT}.tmp "// Generated from screensaver/pr/system_font/ by embed_system_font.cmake.
#include \"screensaver/pr/system_font_data.h\"

namespace pr {

const unsigned char kSystemFontImage[] = {
    ${image_bytes}
};
const uint32_t kSystemFontImageSize = ${image_size};

const char kSystemFontDescription[] = {
    ${text_bytes}0x00
};
const uint32_t kSystemFontDescriptionSize = ${text_size_with_zero};

} // namespace pr
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
