/*
 * Pins down how the memory reader, file reader and file writer treat positions, short reads and
 * failures. The two readers differ on purpose in the tests: past the end, the memory reader
 * delivers nothing and moves to the end, while the file reader delivers what is left. Files are
 * made in a temporary folder that must outlive the streams, so it is declared first.
 */
#include "screensaver/ph/file_reader.h"
#include "screensaver/ph/file_writer.h"
#include "screensaver/ph/memory_reader.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The caller receives the creator's reference and must adopt or release it. For empty text
// elements is null, so the copy is skipped.
ph::Data<char>* bytesOf(const std::string& text)
{
    auto* data = new ph::Data<char>(static_cast<uint32_t>(text.size()));
    if (!text.empty())
        std::memcpy(data->elements, text.data(), text.size());
    return data;
}

// The reader takes its own reference to the bytes. The local pointer drops the other on return,
// which leaves the reader as sole owner.
ph::Pointer<ph::MemoryReader> memoryReader(const std::string& text)
{
    ph::Pointer<ph::Data<char>> data(bytesOf(text), ph::adopt);
    return ph::Pointer<ph::MemoryReader>(new ph::MemoryReader(data.get()), ph::adopt);
}

TEST(MemoryReaderTest, ReadsAreAllOrNothing)
{
    struct Case {
        const char* name;
        uint32_t start, count, expectedResult, expectedPosition;
    };
    // In the wrapping row 8 + 0xFFFFFFFF becomes 7 in 32 bits, which would look like a position
    // inside the 10 bytes. The bound has to be tested without that addition.
    const Case cases[] = {
        {"fits", 2, 4, 4, 6},
        {"exactly to the end", 6, 4, 4, 10},
        {"past the end moves to the end", 8, 4, 0, 10},
        {"count that would wrap", 8, 0xFFFFFFFFu, 0, 10},
        {"nothing at the end", 10, 0, 0, 10},
    };
    for (const Case& c : cases) {
        // A new reader for each row keeps the position left by one case from leaking into the
        // next.
        auto reader = memoryReader("0123456789");
        ASSERT_TRUE(reader->seek(c.start)) << c.name;
        char buffer[16] = {};
        // Oversized counts must fail before touching the buffer.
        EXPECT_EQ(reader->read(buffer, c.count), c.expectedResult) << c.name;
        EXPECT_EQ(reader->tell(), c.expectedPosition) << c.name;
        if (c.expectedResult) {
            EXPECT_EQ(std::string(buffer, c.count), std::string("0123456789").substr(c.start, c.count)) << c.name;
        }
    }
}

TEST(MemoryReaderTest, SeekAllowsTheEndButNotBeyond)
{
    auto reader = memoryReader("0123456789");
    EXPECT_TRUE(reader->seek(10));
    EXPECT_TRUE(reader->eof());
    EXPECT_FALSE(reader->seek(11));
    // The refused seek leaves the position where the last good one put it.
    EXPECT_EQ(reader->tell(), 10u);
    EXPECT_TRUE(reader->seek(3));
    EXPECT_FALSE(reader->eof());
    EXPECT_EQ(reader->size(), 10u);
    // data() starts at the first byte, whatever the position; here that is 3.
    EXPECT_EQ(std::string(reader->data(), 10), "0123456789");
}

TEST(MemoryReaderTest, KeepsItsBytesAlive)
{
    auto* data = bytesOf("abc");
    auto* reader = new ph::MemoryReader(data);
    EXPECT_EQ(data->refCount(), 2);
    // From here the reader holds the last reference, so the read below works only because it
    // retained the bytes.
    data->release();
    char buffer[3];
    EXPECT_EQ(reader->read(buffer, 3), 3u);
    reader->release();
}

TEST(FileReaderTest, ReadsAndReportsBytesConsumedByAShortRead)
{
    TempFolder folder;
    const std::string path = folder.write("ten.bin", "0123456789");
    ph::Pointer<ph::FileReader> reader(new ph::FileReader(path), ph::adopt);
    ASSERT_TRUE(reader->isOpen());
    EXPECT_EQ(reader->size(), 10u);
    char buffer[8] = {};
    EXPECT_EQ(reader->read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_TRUE(reader->seek(7));
    // Of 10 bytes, 3 remain after position 7. The result is the number delivered, so callers must
    // compare it with the 8 they asked for.
    EXPECT_EQ(reader->read(buffer, 8), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_TRUE(reader->eof());
}

TEST(FileReaderTest, DataTwiceGivesTheSameBufferAndKeepsThePosition)
{
    TempFolder folder;
    const std::string path = folder.write("ten.bin", "0123456789");
    ph::Pointer<ph::FileReader> reader(new ph::FileReader(path), ph::adopt);
    ASSERT_TRUE(reader->seek(4));
    const char* first = reader->data();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first, 10), "0123456789");
    // Loading the whole file must not disturb sequential reading: the position is still 4, and the
    // next byte read below is '4'.
    EXPECT_EQ(reader->tell(), 4u);
    // The second call returns the same address, so a pointer obtained earlier stays valid.
    EXPECT_EQ(reader->data(), first);
    EXPECT_EQ(reader->tell(), 4u);
    char next = 0;
    EXPECT_EQ(reader->read(&next, 1), 1u);
    EXPECT_EQ(next, '4');
}

TEST(FileReaderTest, MissingAndEmptyFilesGiveNothing)
{
    TempFolder folder;
    // Construction never reports the failure. isOpen() does, and the other calls answer with zero,
    // false or null.
    ph::Pointer<ph::FileReader> missing(new ph::FileReader(folder.path() + "absent.bin"), ph::adopt);
    EXPECT_FALSE(missing->isOpen());
    char buffer[4];
    EXPECT_EQ(missing->read(buffer, 4), 0u);
    EXPECT_FALSE(missing->seek(0));
    EXPECT_EQ(missing->data(), nullptr);
    EXPECT_EQ(missing->size(), 0u);
    EXPECT_EQ(missing->tell(), 0u);

    ph::Pointer<ph::FileReader> empty(new ph::FileReader(folder.write("empty.bin", "")), ph::adopt);
    EXPECT_TRUE(empty->isOpen());
    // Null data also occurs for a file that is open but empty, so it can't serve as the sign of a
    // missing file.
    EXPECT_EQ(empty->data(), nullptr);
    EXPECT_EQ(empty->read(buffer, 4), 0u);
}

TEST(FileWriterTest, TruncatesWritesAndSeeksRelatively)
{
    TempFolder folder;
    folder.write("out.bin", "old contents that must go");
    {
        ph::Pointer<ph::FileWriter> writer(new ph::FileWriter(folder.path() + "out.bin"), ph::adopt);
        ASSERT_TRUE(writer->isOpen());
        EXPECT_EQ(writer->write("abcdef", 6), 6u);
        // The offset counts from the current position: 6 - 3 = 3. The two bytes then replace "de",
        // and "f" stays because nothing is truncated after the open.
        EXPECT_TRUE(writer->seek(-3));
        EXPECT_EQ(writer->write("XY", 2), 2u);
    }
    // The writer went out of scope above, so its output is complete before the file is read.
    EXPECT_EQ(folder.read("out.bin"), "abcXYf");
}

TEST(FileWriterTest, UnopenableFileFailsEveryOperation)
{
    TempFolder folder;
    // The writer doesn't create missing parent folders.
    ph::Pointer<ph::FileWriter> writer(new ph::FileWriter(folder.path() + "no/such/folder/out.bin"), ph::adopt);
    EXPECT_FALSE(writer->isOpen());
    EXPECT_EQ(writer->write("abc", 3), 0u);
    EXPECT_FALSE(writer->seek(1));
}

} // namespace
