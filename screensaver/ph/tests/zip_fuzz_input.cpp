/*
 * Holds one fuzz input in an anonymous memory file and lists the archive entries minizip finds in
 * it. The constructor makes the file and its /proc path, write() replaces the contents, and
 * entries() opens that path afresh, so it reports what the latest write() left.
 */
#include "screensaver/ph/tests/zip_fuzz_input.h"

#include <minizip/unzip.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

ZipFuzzInput::ZipFuzzInput() : descriptor_(memfd_create("zip-fuzz-input", 0))
{
    check(descriptor_ >= 0);
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

ZipFuzzInput::~ZipFuzzInput()
{
    close(descriptor_);
}

void ZipFuzzInput::write(const uint8_t* bytes, size_t size)
{
    // Emptied first, so a shorter input keeps no tail of a longer one before it.
    check(ftruncate(descriptor_, 0) == 0);
    size_t written = 0;
    while (written < size) {
        const ssize_t now = pwrite(descriptor_, bytes + written, size - written, static_cast<off_t>(written));
        check(now > 0);
        written += static_cast<size_t>(now);
    }
}

std::vector<ZipFuzzInput::Entry> ZipFuzzInput::entries() const
{
    std::vector<Entry> entries;
    unzFile zip = unzOpen(path_.c_str());
    if (zip == nullptr)
        return entries;
    // A ZIP name has a 16-bit length; the buffer is made once, not per input.
    static std::string name(0x10000, '\0');
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, &name[0], name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        Entry entry;
        // The buffer may still hold an earlier name, so the cut goes by the stated length, not by
        // the first zero byte.
        entry.name = name.substr(0, info.size_filename);
        entry.crc = static_cast<uint32_t>(info.crc);
        entry.size = info.uncompressed_size;
        entry.encrypted = (info.flag & 1) != 0;
        entries.push_back(entry);
    }
    unzClose(zip);
    return entries;
}
