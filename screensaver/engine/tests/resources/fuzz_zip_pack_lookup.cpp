// Arbitrary bytes as an engine resource pack (through a file, as the engine
// opens its packs). A lookup finds the pack unavailable exactly when it does
// not open as a pack, and a key that no entry can have in no entry. Every
// name that minizip lists is found: read whole, with the size and checksum of
// the first entry of that name, or refused as unreadable, always so when it
// is encrypted or the pack has a password.
#include "screensaver/engine/resources/buffer.h"
#include "screensaver/engine/resources/path.h"
#include "screensaver/engine/resources/zip_pack_lookup.h"
#include "screensaver/ph/tests/zip_fuzz_input.h"

#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static ZipFuzzInput input;
    input.write(bytes, size);
    const std::string& path = input.path();

    const bool opens = opensAsZipPack(path);
    // A key longer than any name that is compared walks every entry in vain.
    const ZipPackLookup absent = lookUpInZipPack(path, std::string(kMaxResourcePath, 'X'), false);
    check(absent.outcome == (opens ? ZipPackLookup::NotInPack : ZipPackLookup::PackUnavailable));
    check(absent.data == nullptr);
    const std::vector<ZipFuzzInput::Entry> entries = input.entries();
    if (entries.empty())
        return 0;
    check(opens);

    for (const ZipFuzzInput::Entry& entry : entries) {
        // Longer names are never compared; a zero byte ends a name.
        if (entry.name.size() >= kMaxResourcePath)
            continue;
        const std::string key = packEntryKey(entry.name.c_str());
        const ZipFuzzInput::Entry* first = &entry;
        for (const ZipFuzzInput::Entry& earlier : entries) {
            if (&earlier == &entry)
                break;
            if (earlier.name.size() < kMaxResourcePath && packEntryKey(earlier.name.c_str()) == key) {
                first = &earlier;
                break;
            }
        }

        const ZipPackLookup found = lookUpInZipPack(path, key, false);
        check(found.outcome == ZipPackLookup::Read || found.outcome == ZipPackLookup::Unreadable);
        if (found.outcome == ZipPackLookup::Read) {
            check(found.data != nullptr && !first->encrypted);
            check(found.size == first->size);
            check(crc32(0, static_cast<const Bytef*>(found.data), found.size) == first->crc);
        } else {
            check(found.data == nullptr);
        }
        freeResourceBuffer(found.data);
    }
    // A pack with a password refuses even the first entry.
    if (entries.front().name.size() < kMaxResourcePath) {
        const ZipPackLookup locked = lookUpInZipPack(path, packEntryKey(entries.front().name.c_str()), true);
        check(locked.outcome == ZipPackLookup::Unreadable && locked.data == nullptr);
    }
    return 0;
}
