// Arbitrary bytes as a framework pack, opened twice: from memory through our
// own I/O callbacks and from a file through minizip's. Every name that
// minizip lists, and one most likely absent, gives nothing or the whole entry
// that minizip itself locates by that name, with its size and checksum. The
// memory pack never gives what the file does not give alike; it may refuse
// more, since its seeks past the end fail where a file's succeed (a record
// that claims more bytes than the archive holds). A password never reads
// anything.
#include "screensaver/ph/data.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/tests/zip_fuzz_input.h"
#include "screensaver/ph/zip_pack.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using Bytes = ph::Pointer<ph::Data<char>>;

bool sameBytes(const Bytes& a, const Bytes& b)
{
    return a && b && a->count == b->count && std::memcmp(a->elements, b->elements, a->count) == 0;
}

// The entry minizip finds by that name, as the pack should find it.
void checkAgainstLocatedEntry(const std::string& path, const std::string& name, const Bytes& read)
{
    unzFile zip = unzOpen(path.c_str());
    check(zip != nullptr);
    std::string located = name;
    std::replace(located.begin(), located.end(), '\\', '/');
    unz_file_info64 info;
    check(unzLocateFile(zip, located.c_str(), 2) == UNZ_OK);
    check(unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK);
    unzClose(zip);
    check((info.flag & 1) == 0);
    check(read->count == info.uncompressed_size);
    check(crc32(0, reinterpret_cast<const Bytef*>(read->elements), read->count) == info.crc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static ZipFuzzInput input;
    input.write(bytes, size);

    Bytes data(new ph::Data<char>(static_cast<uint32_t>(size)), ph::adopt);
    if (size)
        std::memcpy(data->elements, bytes, size);
    // The pack keeps the bytes alive by itself, as a nested mount leaves it.
    std::unique_ptr<ph::ZipPack> fromMemory(ph::ZipPack::openMemory(data.get()));
    data = nullptr;
    std::unique_ptr<ph::ZipPack> fromFile(ph::ZipPack::openFile(input.path()));
    check(!fromMemory || fromFile);
    if (!fromFile)
        return 0;

    const std::vector<ZipFuzzInput::Entry> entries = input.entries();
    if (!entries.empty()) {
        check(!fromFile->readEntry(entries.front().name, "password"));
        check(!fromMemory || !fromMemory->readEntry(entries.front().name, "password"));
    }
    // Every listed name, and one that is most likely absent, so that the
    // search walks the whole directory.
    std::vector<std::string> names{"no/such/entry"};
    for (const ZipFuzzInput::Entry& entry : entries)
        if (entry.name.find('\0') == std::string::npos)
            names.push_back(entry.name);
    for (const std::string& name : names) {
        Bytes inFile(fromFile->readEntry(name, ""), ph::adopt);
        if (inFile)
            checkAgainstLocatedEntry(input.path(), name, inFile);
        if (!fromMemory)
            continue;
        Bytes inMemory(fromMemory->readEntry(name, ""), ph::adopt);
        check(!inMemory || sameBytes(inMemory, inFile));
    }
    return 0;
}
