#include "screensaver/ph/file_reader.h"

#include <cstdlib>

namespace ph {

FileReader::FileReader(const std::string& name)
{
    file_ = std::fopen(name.c_str(), "rb");
    if (!file_)
        return;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        if (end > 0)
            size_ = static_cast<uint32_t>(end);
    }
    std::fseek(file_, 0, SEEK_SET);
}

FileReader::~FileReader()
{
    std::free(contents_);
    if (file_)
        std::fclose(file_);
}

uint32_t FileReader::read(void* buffer, uint32_t count)
{
    if (!file_ || count == 0)
        return 0;
    const uint32_t before = tell();
    std::fread(buffer, count, 1, file_);
    // A short block at the end of the file still moves the position; report
    // what was actually consumed.
    const uint32_t after = tell();
    return after > before ? after - before : 0;
}

bool FileReader::seek(uint32_t position)
{
    if (!file_ || position > 0x7FFFFFFFu)
        return false;
    return std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

const char* FileReader::data()
{
    if (contents_)
        return contents_;
    if (!file_ || size_ == 0)
        return nullptr;
    const uint32_t position = tell();
    char* buffer = static_cast<char*>(std::malloc(size_));
    if (!buffer)
        return nullptr;
    // A file that shrank since opening would leave part of the buffer
    // unwritten: hand out nothing rather than stale memory.
    const bool complete = std::fseek(file_, 0, SEEK_SET) == 0 && std::fread(buffer, 1, size_, file_) == size_;
    std::clearerr(file_);
    seek(position);
    if (!complete) {
        std::free(buffer);
        return nullptr;
    }
    contents_ = buffer;
    return contents_;
}

uint32_t FileReader::tell()
{
    if (!file_)
        return 0;
    const long position = std::ftell(file_);
    return position > 0 ? static_cast<uint32_t>(position) : 0;
}

bool FileReader::eof()
{
    return file_ ? std::feof(file_) != 0 : true;
}

} // namespace ph
