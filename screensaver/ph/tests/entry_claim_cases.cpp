#include "screensaver/ph/tests/entry_claim_cases.h"

#include "screensaver/ph/tests/zip_builder.h"

#include <cstdint>
#include <optional>
#include <random>

namespace {

// Bytes deflate cannot shrink, the same in every run.
std::string randomBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string oneEntry(const char* name, const std::string& content, ZipBuilder::Method method,
                     std::optional<uint64_t> claimedSize)
{
    ZipBuilder::Entry entry;
    entry.name = name;
    entry.content = content;
    entry.method = method;
    entry.claimedSize = claimedSize;
    return ZipBuilder().add(entry).bytes();
}

} // namespace

const std::vector<EntryClaimCase>& entryClaimCases()
{
    static const std::vector<EntryClaimCase> cases = [] {
        const std::string noise = randomBytes(100u << 10, 1);
        const std::string longNoise = randomBytes(300000, 2);
        return std::vector<EntryClaimCase>{
            // 118 bytes in all, the stated sizes of a stored entry patched to 900 MiB.
            {"huge.bin", oneEntry("huge.bin", "tiny", ZipBuilder::Stored, 900u << 20), "", false},
            // Enough deflated bytes that 100 MiB is within deflate's ratio;
            // the stream ends after 100 KiB.
            {"noise.bin", oneEntry("noise.bin", noise, ZipBuilder::Deflated, 100u << 20), "", false},
            {"stored-long.bin", oneEntry("stored-long.bin", longNoise, ZipBuilder::Stored, {}), longNoise, true},
            {"deflated-long.bin", oneEntry("deflated-long.bin", longNoise, ZipBuilder::Deflated, {}), longNoise,
             true},
        };
    }();
    return cases;
}
