#include "cinefeed/file_system/unicode_file_stream.h"

namespace lks::file_system {

// The base is built before the buffer member, so the buffer is attached after.
UnicodeInputFileStream::UnicodeInputFileStream(std::FILE* file) : std::istream(nullptr), buffer_(file) {
  rdbuf(&buffer_);
}

UnicodeOutputFileStream::UnicodeOutputFileStream(std::FILE* file) : std::ostream(nullptr), buffer_(file) {
  rdbuf(&buffer_);
}

UnicodeOutputFileStream::~UnicodeOutputFileStream() { flush(); }

}  // namespace lks::file_system
