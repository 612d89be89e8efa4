/*
 * Loads string tables from small text files and checks the entries, the messages sent to the
 * engine log and the count of engine references. A recording engine, handed out through a link
 * source function, takes the place of the real one. It is shared by the whole file, so the fixture
 * resets it before each test and removes the link afterwards. The framework's base path is also
 * process-wide; it is pointed at a temporary folder and put back at the end.
 */
#include "screensaver/engine/resources/string_table.h"
#include "screensaver/engine/resources/string_table_parser.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Records the engine log and the references taken and given back.
class RecordingEngine : public EngineLogLink {
public:
    void writeLog(const std::string& message) override { messages.push_back(message); }
    // Undoes one acquireRecordingEngine call. A count below zero would mean that a table gave its
    // reference back twice.
    void release() override { --references; }

    std::vector<std::string> messages;
    int references = 0;
};

// Lives at file level because the link source is a plain function and can carry no state of its
// own.
RecordingEngine engine;

EngineLogLink* acquireRecordingEngine()
{
    ++engine.references;
    return &engine;
}

// Returns the whole framework log as raw bytes, so that two readings can be compared for any
// growth.
std::string readLog()
{
    std::ifstream in(logFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks the list from the head and copies it. Entries come out latest first, the reverse of their
// order in the file.
Entries entriesOf(const StringTable& table)
{
    Entries entries;
    for (const StringTableEntry* entry = table.head(); entry; entry = entry->next)
        entries.emplace_back(entry->name, entry->value);
    return entries;
}

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log name is chosen only while logging has not started yet; after that the name in
        // use is left alone, and readLog follows it.
        if (!loggingInitialised())
            logFileName = (std::filesystem::temp_directory_path() / "engine-tests.log").generic_string();
        savedBase_ = ph::FileSystem::instance()->basePath();
        ph::FileSystem::instance()->setBasePath(folder.path());
        setEngineLogLinkSource(acquireRecordingEngine);
        engine.messages.clear();
        engine.references = 0;
    }
    void TearDown() override
    {
        // Without this, tables in later tests would still reach the recording engine, and the test
        // without an engine would not be one.
        setEngineLogLinkSource(nullptr);
        ph::FileSystem::instance()->setBasePath(savedBase_);
    }

    TempFolder folder;

private:
    std::string savedBase_;
};

// The header with its line break. Cases about the header itself spell it out instead.
const std::string H = "[QTMSTRINGTABLE]\n";

struct LoadCase {
    const char* name;
    std::string text;
    Entries expected; // list order: latest first
    bool malformed;
};

// A line break with the blanks around it folds into one space. An escaped space is not trimmed, so
// it stays beside the folded one and gives two. An unknown escape keeps its letter: \q becomes q.
// A format error stops the parsing but keeps what was read before it, so "missing equals" yields A
// and never reaches C. The end of the text is an error after an equals sign, but not inside a
// value or after a bare name.
const LoadCase loadCases[] = {
    {"header only", H, {}, false},
    {"header without line break", "[QTMSTRINGTABLE]", {}, false},
    {"one entry", H + "HELLO = \"Hello\"\n", {{"HELLO", "Hello"}}, false},
    {"no spaces, CR LF", "[QTMSTRINGTABLE]\r\nA=\"a\"\r\nB=\"b\"", {{"B", "b"}, {"A", "a"}}, false},
    {"multi-line value", H + "MSG = \"first line   \r\n\t   second line\"\n", {{"MSG", "first line second line"}}, false},
    {"blank lines fold too", H + "MSG = \"a\n\n  \n b\"", {{"MSG", "a b"}}, false},
    {"escapes", H + "E = \"say \\\"hi\\\"\\nnext \\\\ \\q\"", {{"E", "say \"hi\"\nnext \\ q"}}, false},
    {"escaped space survives a break", H + "E = \"a\\ \nb\"", {{"E", "a  b"}}, false},
    {"escaped quote at the end continues", H + "E = \"a\\\" b\" F = \"f\"", {{"F", "f"}, {"E", "a\" b"}}, false},
    {"comments", H + "; comment = \"no\"\nA = \"a\" ;trailing\n;last", {{"A", "a"}}, false},
    {"duplicate names, later first", H + "N = \"old\"\nN = \"new\"\n", {{"N", "new"}, {"N", "old"}}, false},
    {"value runs to the end of file", H + "A = \"open", {{"A", "open"}}, false},
    {"name at the end without equals", H + "A = \"a\"\nDANGLING  ", {{"A", "a"}}, false},
    {"missing equals", H + "A = \"a\"\nB \"b\"\nC = \"c\"", {{"A", "a"}}, true},
    {"missing quote", H + "A = \"a\"\nB = b\nC = \"c\"", {{"A", "a"}}, true},
    {"equals at the end", H + "A = \"a\"\nB =", {{"A", "a"}}, true},
    {"wrong header", "[STRINGTABLE]\nA = \"a\"", {}, true},
    {"short file", "[QTM", {}, true},
    {"empty file", "", {}, true},
    {"zero byte ends the text", H + "A = \"a\"" + std::string(1, '\0') + "B = \"b\"", {{"A", "a"}}, false},
};

TEST_F(StringTableTest, LoadsEntriesAndReportsMalformedFiles)
{
    for (const LoadCase& c : loadCases) {
        folder.write("strings.txt", c.text);
        engine.messages.clear();
        {
            StringTable table = StringTable::load("strings.txt");
            EXPECT_EQ(entriesOf(table), c.expected) << c.name;
            // Held once even when the file was malformed or empty, and given back when the scope
            // closes.
            EXPECT_EQ(engine.references, 1) << c.name;
        }
        EXPECT_EQ(engine.references, 0) << c.name;
        // One message for a malformed file, however early or late the error comes, and none for a
        // good one.
        const std::vector<std::string> expectedMessages =
            c.malformed ? std::vector<std::string>{"String table strings.txt has incorrect format."}
                        : std::vector<std::string>{};
        EXPECT_EQ(engine.messages, expectedMessages) << c.name;
    }
}

TEST_F(StringTableTest, MissingFileIsAnEmptyTableWithoutAnEngineMessage)
{
    StringTable table = StringTable::load("absent.txt");
    // An empty table has a null head, so walking it needs no special case.
    EXPECT_EQ(table.head(), nullptr);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(StringTableTest, NoNameIsAnEmptyTableThatLogsNothing)
{
    // Written first so that anything logging adds when it starts is already in the text kept for
    // comparison.
    LogLine(LogError) << "before the table";
    const std::string before = readLog();
    StringTable table = StringTable::load("");
    EXPECT_EQ(table.head(), nullptr);
    EXPECT_TRUE(engine.messages.empty());
    EXPECT_EQ(readLog(), before) << "the framework log grew";
}

TEST_F(StringTableTest, LongNamesAndValuesAreCut)
{
    // 63 letters and 7 digits make 70 characters. Only the letters survive, so the digits show
    // which end was cut.
    const std::string name70 = std::string(63, 'N') + "1234567";
    const std::string value9000(9000, 'v');
    // NEXT proves that the surplus of a long value is consumed: if parsing resumed after 8191
    // characters, the rest would be taken for a name.
    folder.write("long.txt", H + name70 + " = \"" + value9000 + "\"\nNEXT = \"ok\"");
    StringTable table = StringTable::load("long.txt");
    const Entries expected = {{"NEXT", "ok"}, {std::string(63, 'N'), std::string(8191, 'v')}};
    EXPECT_EQ(entriesOf(table), expected);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(StringTableTest, AddPutsACopyAtTheHead)
{
    StringTable table;
    std::string name = "GREETING";
    std::string value = "hi";
    table.add(name, value);
    // Changing the caller's strings after the call must not reach the stored entry.
    name[0] = 'X';
    value[0] = 'X';
    // The limit of 63 characters for names holds for entries added by hand as well as for parsed
    // ones.
    table.add(std::string(80, 'L'), "cut name");
    EXPECT_EQ(entriesOf(table), (Entries{{std::string(63, 'L'), "cut name"}, {"GREETING", "hi"}}));
}

TEST_F(StringTableTest, MovingATableKeepsOneEngineReference)
{
    folder.write("strings.txt", H + "A = \"a\"");
    {
        StringTable first = StringTable::load("strings.txt");
        // The move has to empty the source. If both tables kept the reference, the count would end
        // at -1 once the scope closes.
        StringTable second = std::move(first);
        EXPECT_EQ(first.head(), nullptr);
        EXPECT_EQ(entriesOf(second), (Entries{{"A", "a"}}));
        EXPECT_EQ(engine.references, 1);
    }
    EXPECT_EQ(engine.references, 0);
}

// Uses no fixture, so no link source is set and the base path is handled here. The malformed file
// matters most: it would normally send a message to the engine.
TEST(StringTableWithoutEngineTest, LoadsWithNoEngineInstalled)
{
    TempFolder folder;
    const std::string savedBase = ph::FileSystem::instance()->basePath();
    ph::FileSystem::instance()->setBasePath(folder.path());
    folder.write("bad.txt", "not a table");
    folder.write("good.txt", H + "A = \"a\"");
    EXPECT_EQ(StringTable::load("bad.txt").head(), nullptr);
    // The temporary table lives until the end of the statement, and entriesOf has copied its
    // strings by then.
    EXPECT_EQ(entriesOf(StringTable::load("good.txt")), (Entries{{"A", "a"}}));
    ph::FileSystem::instance()->setBasePath(savedBase);
}

} // namespace
