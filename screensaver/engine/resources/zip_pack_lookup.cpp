#include "screensaver/engine/resources/zip_pack_lookup.h"

#include "screensaver/engine/resources/buffer.h"
#include "screensaver/engine/resources/path.h"
#include "screensaver/ph/read_zip_entry.h"

#include <minizip/unzip.h>

namespace {

class OpenPack {
public:
    explicit OpenPack(const std::string& path) : handle_(unzOpen(path.c_str())) {}
    ~OpenPack()
    {
        if (handle_ != nullptr)
            unzClose(handle_);
    }
    OpenPack(const OpenPack&) = delete;
    OpenPack& operator=(const OpenPack&) = delete;
    unzFile get() const { return handle_; }

private:
    unzFile handle_;
};

// Reads the current entry whole. The size must come out exactly and the
// checksum must hold, or the entry counts as unreadable.
ZipPackLookup readCurrentEntry(unzFile pack, const unz_file_info64& info)
{
    ZipPackLookup result;
    result.outcome = ZipPackLookup::Unreadable;
    if (unzOpenCurrentFile(pack) != UNZ_OK)
        return result;
    ph::ZipEntryBytes entry;
    const bool complete = ph::readZipEntry(pack, info.uncompressed_size, kMaxResourceSize, entry);
    const bool checksumHolds = unzCloseCurrentFile(pack) == UNZ_OK;
    if (!complete || !checksumHolds) {
        freeResourceBuffer(entry.bytes);
        return result;
    }
    result.outcome = ZipPackLookup::Read;
    result.data = entry.bytes;
    result.size = entry.size;
    return result;
}

} // namespace

ZipPackLookup lookUpInZipPack(const std::string& packPath, const std::string& entryKey, bool hasPassword)
{
    ZipPackLookup result;
    OpenPack pack(packPath);
    if (pack.get() == nullptr)
        return result;

    result.outcome = ZipPackLookup::NotInPack;
    for (int status = unzGoToFirstFile(pack.get()); status == UNZ_OK; status = unzGoToNextFile(pack.get())) {
        // The 64-bit record: where uLong has 32 bits, the plain one cuts a
        // zip64 size to its low half.
        unz_file_info64 info;
        char name[kMaxResourcePath + 1];
        if (unzGetCurrentFileInfo64(pack.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        // A name that does not fit could only match a cut copy of itself.
        if (info.size_filename >= kMaxResourcePath)
            continue;
        name[info.size_filename] = '\0';
        if (packEntryKey(name) != entryKey)
            continue;
        // Without decryption an encrypted entry would come out as its
        // ciphertext: refuse it like an entry of a pack with a password.
        if (hasPassword || (info.flag & 1) != 0) {
            result.outcome = ZipPackLookup::Unreadable;
            return result;
        }
        return readCurrentEntry(pack.get(), info);
    }
    return result;
}

bool opensAsZipPack(const std::string& packPath)
{
    OpenPack pack(packPath);
    return pack.get() != nullptr;
}
