/*
 * Builds small zip archives in a temporary folder and looks entries up in them directly, without
 * an engine. Each lookup opens the pack by its path, compares normalised keys and reports one of
 * four outcomes; only a successful read comes with a buffer, which the caller must free. Most of
 * the tests damage an archive or make it lie about its sizes, to pin down which failure is
 * reported and that no buffer comes with it.
 */
#include "screensaver/engine/resources/buffer.h"
#include "screensaver/engine/resources/path.h"
#include "screensaver/engine/resources/zip_pack_lookup.h"
#include "screensaver/ph/tests/entry_claim_cases.h"
#include "screensaver/ph/tests/heap_requests.h"
#include "screensaver/ph/tests/stated_size_cases.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/ph/tests/zip_builder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ZipPackLookupTest : public ::testing::Test {
protected:
    // Writes the archive and returns its full path, which is what the lookup functions take.
    std::string pack(const std::string& name, const ZipBuilder& zip) { return folder.write(name, zip.bytes()); }

    // Only for a lookup that succeeded: on failure data is null, and building a string from it is
    // not allowed. The caller still has to free the buffer.
    static std::string contentOf(const ZipPackLookup& found)
    {
        return std::string(static_cast<const char*>(found.data), found.size);
    }

    TempFolder folder;
};

} // namespace

TEST_F(ZipPackLookupTest, FindsEntriesWhateverTheirCaseAndSlashes)
{
    // The wanted entries come after another one, so a lookup has to walk past it. One is stored
    // and one deflated, to cover both ways of reading.
    const std::string path = pack("a.zip", ZipBuilder()
                                               .add("readme.txt", "first")
                                               .add("textures/A.png", "stored png", ZipBuilder::Stored)
                                               .add("Fonts\\Big.fnt", "deflated font data", ZipBuilder::Deflated));
    struct Case {
        const char* name;
        const char* content;
    } const cases[] = {{"textures/A.png", "stored png"},
                       {"TEXTURES\\a.PNG", "stored png"},
                       {"fonts/big.FNT", "deflated font data"}};
    for (const Case& c : cases) {
        // Keys have to go through packEntryKey, which evens out case and slashes; that is why
        // "TEXTURES\a.PNG" finds "textures/A.png".
        const ZipPackLookup found = lookUpInZipPack(path, packEntryKey(c.name), false);
        ASSERT_EQ(found.outcome, ZipPackLookup::Read) << c.name;
        EXPECT_EQ(contentOf(found), c.content);
        freeResourceBuffer(found.data);
    }
    EXPECT_EQ(lookUpInZipPack(path, packEntryKey("missing.txt"), false).outcome, ZipPackLookup::NotInPack);
}

TEST_F(ZipPackLookupTest, EmptyEntryGivesAValidBuffer)
{
    const std::string path = pack("empty.zip", ZipBuilder().add("empty.txt", ""));
    const ZipPackLookup found = lookUpInZipPack(path, packEntryKey("empty.txt"), false);
    ASSERT_EQ(found.outcome, ZipPackLookup::Read);
    // An empty entry counts as read, so it needs a real pointer: null is kept for failures.
    EXPECT_NE(found.data, nullptr);
    EXPECT_EQ(found.size, 0u);
    freeResourceBuffer(found.data);
}

TEST_F(ZipPackLookupTest, DamagedOrProtectedEntriesAreUnreadable)
{
    // The last two flags are encryption and a wrong checksum, in that order; each entry sets just
    // one of them.
    ZipBuilder::Entry wrongChecksum{"bad.txt", "some content", ZipBuilder::Deflated, false, true};
    ZipBuilder::Entry encrypted{"secret.txt", "hidden", ZipBuilder::Stored, true, false};
    const std::string path = pack("damaged.zip", ZipBuilder().add(wrongChecksum).add(encrypted).add("ok.txt", "ok"));

    EXPECT_EQ(lookUpInZipPack(path, packEntryKey("bad.txt"), false).outcome, ZipPackLookup::Unreadable);
    EXPECT_EQ(lookUpInZipPack(path, packEntryKey("secret.txt"), false).outcome, ZipPackLookup::Unreadable);
    // A pack with a password never opens its entries, even plain ones.
    EXPECT_EQ(lookUpInZipPack(path, packEntryKey("ok.txt"), true).outcome, ZipPackLookup::Unreadable);
    // The same entry opens once the password flag is off, so the refusal above came from the flag
    // and not from the damaged neighbours.
    const ZipPackLookup ok = lookUpInZipPack(path, packEntryKey("ok.txt"), false);
    ASSERT_EQ(ok.outcome, ZipPackLookup::Read);
    freeResourceBuffer(ok.data);
}

TEST_F(ZipPackLookupTest, SizeClaimsThatDoNotHoldFail)
{
    // The stored entry's sizes are patched to claim far more than is there.
    std::string bytes = ZipBuilder().add("big.bin", "tiny").bytes();
    // Just under 2 GiB, for an entry whose content is 4 bytes long.
    const uint32_t claimed = 0x7FFFFFF0u;
    size_t patched = 0;
    // Looks for the length 4 as a little-endian 32-bit number at every offset, since zip header
    // fields are not aligned. A patched place reads F0 FF FF 7F and cannot match again.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], "\x04\x00\x00\x00", 4) == 0) {
            std::memcpy(&bytes[at], &claimed, 4);  // the archive is little-endian like us
            ++patched;
        }
    }
    // Proves that the search hit the size fields; with nothing patched the entry would simply
    // read.
    ASSERT_GE(patched, 2u);
    const std::string path = folder.write("big.zip", bytes);
    const ZipPackLookup found = lookUpInZipPack(path, packEntryKey("big.bin"), false);
    EXPECT_EQ(found.outcome, ZipPackLookup::Unreadable);
    EXPECT_EQ(found.data, nullptr);
}

TEST_F(ZipPackLookupTest, FilesThatAreNotPacks)
{
    EXPECT_FALSE(opensAsZipPack(folder.path() + "absent.zip"));
    const std::string notZip = folder.write("text.zip", "just text, no archive");
    EXPECT_FALSE(opensAsZipPack(notZip));
    EXPECT_EQ(lookUpInZipPack(notZip, "A", false).outcome, ZipPackLookup::PackUnavailable);
    // A zip keeps its directory at the end, so the first 40 bytes hold the start of an entry but
    // no directory. The pack as a whole is unavailable, which is not the same as an unreadable
    // entry.
    const std::string cut = folder.write("cut.zip", ZipBuilder().add("a.txt", "abcdef").bytes().substr(0, 40));
    EXPECT_EQ(lookUpInZipPack(cut, "A.TXT", false).outcome, ZipPackLookup::PackUnavailable);
}

TEST_F(ZipPackLookupTest, OverlongEntryNamesNeverMatchACutName)
{
    const std::string longName(300, 'n');
    const std::string path = pack("long.zip", ZipBuilder().add(longName, "x"));
    // 260 and 259 characters are what a 260-character buffer holds without and with a closing
    // zero. An entry name cut to either length would match one of these keys by mistake.
    EXPECT_EQ(lookUpInZipPack(path, packEntryKey(longName.substr(0, 260).c_str()), false).outcome,
              ZipPackLookup::NotInPack);
    EXPECT_EQ(lookUpInZipPack(path, packEntryKey(longName.substr(0, 259).c_str()), false).outcome,
              ZipPackLookup::NotInPack);
}

// Sizes stated in the headers that the content does not have leave the entry
// unreadable; sizes in zip64 fields that hold read.
TEST_F(ZipPackLookupTest, EntriesReadOnlyWhenTheirStatedSizesHold)
{
    // All cases share one pack, so an entry with false sizes must not spoil the lookup of the
    // others.
    const std::string path = folder.write("claims.zip", statedSizePack());
    for (const StatedSizeCase& c : statedSizeCases()) {
        const ZipPackLookup found = lookUpInZipPack(path, packEntryKey(c.name), false);
        EXPECT_EQ(found.outcome, c.holds ? ZipPackLookup::Read : ZipPackLookup::Unreadable) << c.name;
        if (found.outcome == ZipPackLookup::Read)
            EXPECT_EQ(contentOf(found), c.content) << c.name;
        else
            EXPECT_EQ(found.data, nullptr) << c.name;
        // Also reached with null data after an unreadable entry, which the function accepts.
        freeResourceBuffer(found.data);
    }
}

// What a lookup asks of the heap follows the bytes the entry really gives: a
// claim its data cannot back is unreadable without a buffer of the claimed
// size, and long entries that hold read whole.
TEST_F(ZipPackLookupTest, LookupsAskTheHeapOnlyForBytesThatArrive)
{
    for (const EntryClaimCase& c : entryClaimCases()) {
        const std::string path = folder.write(std::string(c.name) + ".zip", c.archive);
        // Starts after the archive is written, so that building the file does not count towards
        // the lookup's requests.
        const HeapRequestWatch watch;
        const ZipPackLookup found = lookUpInZipPack(path, packEntryKey(c.name), false);
        // Both figures are taken before any check runs, because the checks and contentOf ask the
        // heap for memory themselves.
        const size_t largest = watch.largest();
        const uint64_t total = watch.total();
        if (c.holds) {
            ASSERT_EQ(found.outcome, ZipPackLookup::Read) << c.name;
            EXPECT_EQ(contentOf(found), c.content) << c.name;
        } else {
            EXPECT_EQ(found.outcome, ZipPackLookup::Unreadable) << c.name;
            EXPECT_EQ(found.data, nullptr) << c.name;
            // The largest single request catches a buffer of the claimed size; the total catches
            // one that grows towards it in many steps.
            EXPECT_LE(largest, MostHeapRequestForAClaim) << c.name;
            EXPECT_LE(total, MostHeapTotalForAClaim) << c.name;
        }
        freeResourceBuffer(found.data);
    }
}
