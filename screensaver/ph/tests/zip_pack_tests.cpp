#include "screensaver/ph/pointer.h"
#include "screensaver/ph/read_line.h"
#include "screensaver/ph/tests/entry_claim_cases.h"
#include "screensaver/ph/tests/file_system_fixture.h"
#include "screensaver/ph/tests/heap_requests.h"
#include "screensaver/ph/tests/stated_size_cases.h"
#include "screensaver/ph/tests/zip_builder.h"

namespace {

using PackTest = FileSystemFixture;
using Stream = ph::Pointer<ph::IInputStream>;

// 5003 characters with a distinct ending, so a read that stops early or loses the tail compares
// unequal.
const std::string longText = std::string(5000, 'q') + "end";

std::string samplePack()
{
    ZipBuilder zip;
    zip.add("textures/sky.png", "sky pixels");
    zip.add("config/app.cfg", "a = 1\r\nb = 2", ZipBuilder::Deflated);
    zip.add("big.bin", longText, ZipBuilder::Deflated);
    zip.add("empty.txt", "");
    zip.add("../outside.txt", "read only");
    ZipBuilder::Entry encrypted;
    encrypted.name = "secret.txt";
    encrypted.content = "hidden";
    encrypted.markedEncrypted = true;
    zip.add(encrypted);
    ZipBuilder::Entry damaged;
    damaged.name = "damaged.txt";
    damaged.content = "checksum does not match";
    damaged.method = ZipBuilder::Deflated;
    damaged.wrongChecksum = true;
    zip.add(damaged);
    return zip.bytes();
}

// Folds the outcomes into one string: the content, "<null>" when no stream is given, or "<short
// read>" when fewer bytes arrive than size() promised. A refused entry thus never looks like an
// empty one. The stream comes with a reference that the adopting pointer gives back.
std::string read(ph::FileSystem* fs, const std::string& name)
{
    Stream stream(fs->openRead(name, false), ph::adopt);
    if (!stream)
        return "<null>";
    std::string text(stream->size(), '\0');
    if (stream->read(&text[0], stream->size()) != text.size())
        return "<short read>";
    return text;
}

TEST_F(PackTest, MountedPackAloneAnswersReads)
{
    folder.write("pack.zip", samplePack());
    folder.write("only-on-disk.txt", "disk");
    ASSERT_TRUE(fs->mount("pack.zip", "", false));
    EXPECT_TRUE(fs->isMounted());

    struct Case {
        const char* name;
        std::string expected;
    };
    // Lookup ignores case and takes either slash, but needs the whole name, so "textures/sky"
    // without its extension finds nothing. The disk file is also "<null>" here: a mounted pack is
    // not backed up by the folder for reads.
    const Case cases[] = {
        {"textures/sky.png", "sky pixels"},
        {"Textures\\Sky.PNG", "sky pixels"},
        {"TEXTURES/SKY.PNG", "sky pixels"},
        {"config/app.cfg", "a = 1\r\nb = 2"},
        {"big.bin", longText},
        {"../outside.txt", "read only"},
        {"only-on-disk.txt", "<null>"},
        {"textures/sky", "<null>"},
        {"empty.txt", "<null>"},
        {"secret.txt", "<null>"},
        {"damaged.txt", "<null>"},
        {"", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(fs, c.name), c.expected) << c.name;
    // Reading an entry named outside the pack never touches that place.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "../outside.txt"));
    // Writes and existence checks stay on the disk.
    EXPECT_TRUE(fs->exists("only-on-disk.txt", false));
    EXPECT_FALSE(fs->exists("textures/sky.png", false));

    fs->unmount();
    EXPECT_FALSE(fs->isMounted());
    // The same name gave "<null>" while the pack was mounted, so this shows that unmounting brings
    // disk reads back.
    EXPECT_EQ(read(fs, "only-on-disk.txt"), "disk");
}

TEST_F(PackTest, NamesOf256CharactersOrMoreAreNeverFound)
{
    // The two sides of the limit in ZipPack::readEntry, which refuses a name once its size reaches
    // 256: 255 characters still pass, 256 do not, although the archive holds both.
    const std::string name255(255, 'n');
    const std::string name256(256, 'n');
    folder.write("pack.zip", ZipBuilder().add(name255, "ok").add(name256, "too long").bytes());
    ASSERT_TRUE(fs->mount("pack.zip", "", false));
    EXPECT_EQ(read(fs, name255), "ok");
    EXPECT_EQ(read(fs, name256), "<null>");
}

// Sizes stated in the headers that the content does not have never read,
// from a file or (nested) from memory; sizes in zip64 fields that hold do.
TEST_F(PackTest, EntriesReadOnlyWhenTheirStatedSizesHold)
{
    const std::string inner = statedSizePack();
    folder.write("pack.zip", inner);
    folder.write("nested.pak", ZipBuilder().add("nested.pak", inner).bytes());
    // The same archive is mounted directly and then as an entry of an outer one, so both the file
    // and the memory callbacks of ZipPack meet the same headers.
    for (const bool nested : {false, true}) {
        ASSERT_TRUE(fs->mount(nested ? "nested.pak" : "pack.zip", "", nested));
        for (const StatedSizeCase& c : statedSizeCases())
            EXPECT_EQ(read(fs, c.name), c.holds ? c.content : "<null>") << c.name << (nested ? " (nested)" : "");
        fs->unmount();
    }
}

// What a read asks of the heap follows the bytes the entry really gives,
// from a file or (nested) from memory: a claim its data cannot back fails
// without a buffer of the claimed size, and long entries that hold read whole.
TEST_F(PackTest, ReadsAskTheHeapOnlyForBytesThatArrive)
{
    for (const EntryClaimCase& c : entryClaimCases()) {
        const std::string pack = std::string(c.name) + ".zip";
        folder.write(pack, c.archive);
        folder.write(pack + ".pak", ZipBuilder().add(pack + ".pak", c.archive).bytes());
        for (const bool nested : {false, true}) {
            ASSERT_TRUE(fs->mount(nested ? pack + ".pak" : pack, "", nested)) << c.name;
            const HeapRequestWatch watch;
            const std::string got = read(fs, c.name);
            const size_t largest = watch.largest();
            const uint64_t total = watch.total();
            const std::string where = std::string(c.name) + (nested ? " (nested)" : "");
            if (c.holds) {
                EXPECT_EQ(got, c.content) << where;
            } else {
                EXPECT_EQ(got, "<null>") << where;
                EXPECT_LE(largest, MostHeapRequestForAClaim) << where;
                EXPECT_LE(total, MostHeapTotalForAClaim) << where;
            }
            fs->unmount();
        }
    }
}

TEST_F(PackTest, PasswordCannotBeUsedWithoutDecryption)
{
    folder.write("pack.zip", samplePack());
    // The mount itself succeeds; it is the read that fails, since readEntry refuses a non-empty
    // password even for an entry that is not encrypted.
    ASSERT_TRUE(fs->mount("pack.zip", "secret", false));
    EXPECT_EQ(read(fs, "textures/sky.png"), "<null>");
}

TEST_F(PackTest, PackStreamsReadLineByLine)
{
    folder.write("pack.zip", samplePack());
    ASSERT_TRUE(fs->mount("pack.zip", "", false));
    Stream stream(fs->openRead("config/app.cfg", false), ph::adopt);
    ASSERT_TRUE(stream);
    std::string line;
    std::vector<std::string> lines;
    while (readLine(*stream, line))
        lines.push_back(line);
    // The carriage return and line feed are both dropped, and the last line counts although no
    // line end follows it.
    EXPECT_EQ(lines, (std::vector<std::string>{"a = 1", "b = 2"}));
}

TEST_F(PackTest, BadPacksDoNotMount)
{
    folder.write("text.zip", "this is not an archive");
    const std::string pack = samplePack();
    // A ZIP archive is found through the directory records at its end, so the first half alone
    // cannot be opened even though its leading entries are intact.
    folder.write("cut.zip", pack.substr(0, pack.size() / 2));
    for (const char* name : {"absent.zip", "text.zip", "cut.zip"}) {
        EXPECT_FALSE(fs->mount(name, "", false)) << name;
        EXPECT_FALSE(fs->isMounted()) << name;
    }
}

TEST_F(PackTest, MountReplacesAnEarlierPack)
{
    folder.write("one.zip", ZipBuilder().add("a.txt", "one").bytes());
    folder.write("two.zip", ZipBuilder().add("b.txt", "two").bytes());
    ASSERT_TRUE(fs->mount("one.zip", "", false));
    // Mounted without an unmount() in between: the second pack must take the place of the first,
    // not add to it.
    ASSERT_TRUE(fs->mount("two.zip", "", false));
    EXPECT_EQ(read(fs, "a.txt"), "<null>");
    EXPECT_EQ(read(fs, "b.txt"), "two");
}

TEST_F(PackTest, NestedPackIsReadFromTheEntryOfTheSameName)
{
    const std::string inner = samplePack();
    // The outer entry carries the file's own name, which is how a nested mount finds the inner
    // archive.
    folder.write("data.pak", ZipBuilder().add("data.pak", inner, ZipBuilder::Deflated).bytes());
    ASSERT_TRUE(fs->mount("data.pak", "", true));
    EXPECT_EQ(read(fs, "Textures\\Sky.PNG"), "sky pixels");
    EXPECT_EQ(read(fs, "big.bin"), longText);
    EXPECT_EQ(read(fs, "empty.txt"), "<null>");
}

TEST_F(PackTest, NestedMountFailuresLeaveNoPack)
{
    const std::string inner = samplePack();
    folder.write("wrong-name.pak", ZipBuilder().add("other.pak", inner).bytes());
    // The missing 30 bytes take the inner archive's end record with them, which is 22 bytes long
    // without a comment. The outer entry is whole and its checksum fits, so the failure comes from
    // opening the inner bytes.
    folder.write("cut.pak", ZipBuilder().add("cut.pak", inner.substr(0, inner.size() - 30)).bytes());
    folder.write("not-zip.pak", ZipBuilder().add("not-zip.pak", "plain text").bytes());
    folder.write("locked.pak", ZipBuilder().add("locked.pak", inner).bytes());
    struct Case {
        const char* name;
        const char* password;
    };
    // The last case holds a sound inner archive under the right name, so the password alone must
    // make its mount fail.
    const Case cases[] = {
        {"absent.pak", ""}, {"wrong-name.pak", ""}, {"cut.pak", ""}, {"not-zip.pak", ""}, {"locked.pak", "pw"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(fs->mount(c.name, c.password, true)) << c.name;
        EXPECT_FALSE(fs->isMounted()) << c.name;
    }
}

} // namespace
