/*
 * Tests reading text line by line and splitting a line at a separator. One table of inputs runs
 * through both a memory stream and a file, since the two readers handle a read past the end
 * differently yet must give equal lines. Many rows are built around chunks of 32 characters, where
 * a break can straddle two reads.
 */
#include "screensaver/ph/memory_reader.h"
#include "screensaver/ph/file_reader.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/read_line.h"
#include "screensaver/ph/split_string.h"
#include "screensaver/ph/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Lines = std::vector<std::string>;

Lines allLines(ph::IInputStream& stream)
{
    Lines lines;
    std::string line;
    while (readLine(stream, line)) {
        lines.push_back(line);
        // A reader that never reports the end would loop forever; stopping at 101 lines turns that
        // into a failed comparison.
        if (lines.size() > 100)
            break;
    }
    return lines;
}

ph::Pointer<ph::IInputStream> memoryStream(const std::string& text)
{
    ph::Pointer<ph::Data<char>> data(new ph::Data<char>(static_cast<uint32_t>(text.size())), ph::adopt);
    if (!text.empty())
        std::memcpy(data->elements, text.data(), text.size());
    return ph::Pointer<ph::IInputStream>(new ph::MemoryReader(data.get()), ph::adopt);
}

struct LineCase {
    const char* name;
    std::string text;
    Lines expected;
};

// These strings must be defined before the table, because objects in one source file are
// initialised in order and the table copies them. Forty characters exceed a chunk by 8; after
// thirty-one, a CR is exactly the 32nd.
const std::string forty(40, 'x');
const std::string thirtyOne(31, 'y');

const LineCase lineCases[] = {
    {"mixed breaks", "ab\r\ncd\rEF\n", {"ab", "cd", "EF"}},
    {"no final break", "xyz", {"xyz"}},
    {"empty lines kept", "a\n\n\r\nb", {"a", "", "", "b"}},
    {"line longer than a chunk", forty + "\nnext", {forty, "next"}},
    {"exactly one chunk then break", std::string(32, 'z') + "\n", {std::string(32, 'z')}},
    // The CR ends the first chunk, so the LF must be looked up separately.
    {"CR LF split across chunks", thirtyOne + "\r\nafter", {thirtyOne, "after"}},
    {"lone CR at a chunk end", thirtyOne + "\rafter", {thirtyOne, "after"}},
    {"lone CR at the very end", "last\r", {"last"}},
    {"empty input", "", {}},
};

TEST(ReadLineTest, SplitsMemoryStreamsAtEveryKindOfBreak)
{
    for (const LineCase& c : lineCases) {
        auto stream = memoryStream(c.text);
        EXPECT_EQ(allLines(*stream), c.expected) << c.name;
    }
}

TEST(ReadLineTest, SplitsFilesTheSameWay)
{
    TempFolder folder;
    for (const LineCase& c : lineCases) {
        // Every row rewrites the same file. The reader of the previous row is already destroyed,
        // so the file isn't open when it is truncated.
        ph::Pointer<ph::FileReader> reader(new ph::FileReader(folder.write("lines.txt", c.text)), ph::adopt);
        EXPECT_EQ(allLines(*reader), c.expected) << c.name;
    }
}

TEST(ReadLineTest, FalseAfterTheLastLineAndLineIsCleared)
{
    auto stream = memoryStream("one\n");
    // Old text shows that the line is replaced on success and emptied at the end, never appended
    // to.
    std::string line = "stale";
    EXPECT_TRUE(readLine(*stream, line));
    EXPECT_EQ(line, "one");
    // The final break ends "one" and doesn't begin another, empty line.
    EXPECT_FALSE(readLine(*stream, line));
    EXPECT_EQ(line, "");
}

TEST(SplitStringTest, KeepsEveryPieceInOrder)
{
    struct Case {
        const char* text;
        const char* separator;
        Lines expected;
    };
    // Each separator found adds one piece, so even empty text gives one. The search goes on behind
    // a match: "aaa" at "aa" matches at 0 and leaves "a", with no overlapping second match. An
    // empty separator returns the text whole.
    const Case cases[] = {
        {"key = value", " = ", {"key", "value"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {"k = a = b", " = ", {"k", "a", "b"}},
        {"key=value", " = ", {"key=value"}},
        {"x = ", " = ", {"x", ""}},
        {"aaa", "aa", {"", "a"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitString(c.text, c.separator), c.expected) << '"' << c.text << "\" at \"" << c.separator << '"';
}

} // namespace
