/*
 * Writes a file through the C library and closes it on destruction.
 */
#include "screensaver/ph/file_writer.h"

namespace ph {

FileWriter::FileWriter(const std::string& name)
{
    file_ = std::fopen(name.c_str(), "w+b");
}

FileWriter::~FileWriter()
{
    if (file_)
        std::fclose(file_);
}

uint32_t FileWriter::write(const void* buffer, uint32_t count)
{
    if (!file_ || count == 0)
        return 0;
    // The buffer is a single fwrite item, so a partial write reports 0 even if some bytes went
    // out.
    return std::fwrite(buffer, count, 1, file_) == 1 ? count : 0;
}

bool FileWriter::seek(int32_t offset)
{
    return file_ && std::fseek(file_, offset, SEEK_CUR) == 0;
}

} // namespace ph
