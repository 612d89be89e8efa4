#include "screensaver/ph/zip_pack.h"

#include "screensaver/ph/memory_reader.h"
#include "screensaver/ph/read_zip_entry.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ph {
namespace {

// I/O callbacks that let unzip read an archive held in a MemoryReader.
voidpf memoryOpen(voidpf opaque, const char*, int)
{
    return new MemoryReader(static_cast<Data<char>*>(opaque));
}

uLong memoryRead(voidpf, voidpf stream, void* buffer, uLong count)
{
    if (count > 0xFFFFFFFFul)
        return 0;
    return static_cast<MemoryReader*>(stream)->read(buffer, static_cast<uint32_t>(count));
}

uLong memoryWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long memoryTell(voidpf, voidpf stream)
{
    return static_cast<long>(static_cast<MemoryReader*>(stream)->tell());
}

// Reports a failed seek, so unzip never reads from a position it did not ask for.
long memorySeek(voidpf, voidpf stream, uLong offset, int origin)
{
    auto* reader = static_cast<MemoryReader*>(stream);
    int64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = reader->tell();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = reader->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // unzip passes backward offsets from the end as wrapped unsigned values.
    const int64_t delta = origin == ZLIB_FILEFUNC_SEEK_SET ? static_cast<int64_t>(offset)
                                                           : static_cast<int64_t>(static_cast<long>(offset));
    const int64_t target = base + delta;
    if (target < 0 || target > 0xFFFFFFFFll)
        return -1;
    return reader->seek(static_cast<uint32_t>(target)) ? 0 : -1;
}

int memoryClose(voidpf, voidpf stream)
{
    static_cast<MemoryReader*>(stream)->release();
    return 0;
}

int memoryError(voidpf, voidpf)
{
    return 0;
}

constexpr size_t MaxEntryName = 256;
constexpr int IgnoreCase = 2;

// Deflate's longest output per input byte: a 258-byte match in two bits.
constexpr uint64_t MostInflatedPerByte = 1032;

// Whether the entry's stated sizes could be true of an archive of that many
// bytes: an entry whose claims cannot is refused before any of it is read.
bool statedSizesCanHold(const unz_file_info64& info, uint64_t archiveSize)
{
    if (info.compressed_size > archiveSize)
        return false;
    if (info.compression_method == 0)
        return info.uncompressed_size == info.compressed_size;
    if (info.compression_method == Z_DEFLATED)
        return info.uncompressed_size / MostInflatedPerByte <= info.compressed_size;
    return false; // unzip reads no other method
}

// The file's length in bytes, or 0 when it cannot be opened or measured.
uint64_t fileSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
#ifdef _WIN32
    const int64_t end = _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1;
#else
    const int64_t end = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
#endif
    std::fclose(file);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

} // namespace

ZipPack* ZipPack::openFile(const std::string& path)
{
    unzFile handle = unzOpen(path.c_str());
    return handle ? new ZipPack(handle, fileSize(path)) : nullptr;
}

ZipPack* ZipPack::openMemory(Data<char>* bytes)
{
    if (!bytes)
        return nullptr;
    zlib_filefunc_def io{};
    io.zopen_file = memoryOpen;
    io.zread_file = memoryRead;
    io.zwrite_file = memoryWrite;
    io.ztell_file = memoryTell;
    io.zseek_file = memorySeek;
    io.zclose_file = memoryClose;
    io.zerror_file = memoryError;
    io.opaque = bytes;
    // The name is not used: the bytes travel in opaque.
    unzFile handle = unzOpen2("memory", &io);
    return handle ? new ZipPack(handle, bytes->count) : nullptr;
}

ZipPack::~ZipPack()
{
    unzClose(handle_);
}

Data<char>* ZipPack::readEntry(const std::string& name, const std::string& password)
{
    std::string entryName = name;
    std::replace(entryName.begin(), entryName.end(), '\\', '/');
    if (entryName.size() >= MaxEntryName || entryName.find('\0') != std::string::npos)
        return nullptr;
    if (unzLocateFile(handle_, entryName.c_str(), IgnoreCase) != UNZ_OK)
        return nullptr;

    // The 64-bit sizes: where uLong has 32 bits, the plain record cuts a
    // zip64 size to its low half, and a read of that many bytes would pass
    // for the whole entry.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return nullptr;
    const bool encrypted = (info.flag & 1) != 0;
    if (!password.empty() || encrypted || info.uncompressed_size == 0 || info.uncompressed_size > 0xFFFFFFFFu ||
        !statedSizesCanHold(info, archiveSize_))
        return nullptr;
    if (unzOpenCurrentFile(handle_) != UNZ_OK)
        return nullptr;

    ZipEntryBytes entry;
    const bool complete = readZipEntry(handle_, info.uncompressed_size, 0xFFFFFFFFu, entry);
    // Closing after a full read checks the CRC of the entry.
    const int closed = unzCloseCurrentFile(handle_);
    if (!complete || closed != UNZ_OK) {
        std::free(entry.bytes);
        return nullptr;
    }
    // The buffer comes from the C heap, as Data's own do, and Data frees it.
    auto* result = new Data<char>(0);
    result->elements = entry.bytes;
    result->count = entry.size;
    return result;
}

} // namespace ph
