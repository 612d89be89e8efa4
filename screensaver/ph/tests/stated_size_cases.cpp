#include "screensaver/ph/tests/stated_size_cases.h"

const std::vector<StatedSizeCase>& statedSizeCases()
{
    const uint64_t over4GiB = (uint64_t{1} << 32) + 5;
    static const std::vector<StatedSizeCase> cases = {
        {"zip64.bin", ZipBuilder::Stored, {}, true, "zip64 sizes", true},
        {"zip64-deflated.bin", ZipBuilder::Deflated, {}, true, "zip64 sizes", true},
        // Where uLong has 32 bits, minizip's plain record states 5 bytes for
        // these: a read of 5 must not pass for the whole entry.
        {"deflated-over-4-gib.bin", ZipBuilder::Deflated, over4GiB, false, "far more than five", false},
        {"stored-over-4-gib.bin", ZipBuilder::Stored, over4GiB, false, "short", false},
        {"deflated-longer.bin", ZipBuilder::Deflated, 1u << 20, false, "short", false},
        {"deflated-shorter.bin", ZipBuilder::Deflated, 4, false, "short", false},
        // Sizes no archive of a few hundred bytes can hold: refused before
        // a buffer of that size is asked for.
        {"stored-claims-gibibytes.bin", ZipBuilder::Stored, 0xFDF41900u, true, "zip64 sizes", false},
        {"deflated-claims-a-gibibyte.bin", ZipBuilder::Deflated, 1u << 30, false, "short", false},
    };
    return cases;
}

std::string statedSizePack()
{
    ZipBuilder zip;
    for (const StatedSizeCase& c : statedSizeCases()) {
        ZipBuilder::Entry entry;
        entry.name = c.name;
        entry.content = c.content;
        entry.method = c.method;
        // An empty claim leaves the real sizes in the headers, as in the two zip64 rows.
        entry.claimedSize = c.claimedSize;
        entry.zip64 = c.zip64;
        zip.add(entry);
    }
    return zip.bytes();
}
