/*
 * Tests the console's text buffer on its own, then the one console of the process that holds such
 * a buffer. The buffer tests feed text, submitted lines and key codes into a local ConsoleBuffer
 * and compare its lines, input line, history and return values. The console tests send events and
 * log messages through the shared instance and look at the same buffer from outside. As that
 * instance outlives each test, its fixture resets it before and after.
 */
#include "screensaver/wf/console/console.h"
#include "screensaver/wf/console/console_buffer.h"
#include "screensaver/wf/run_loop/input_event.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using wf::ConsoleBuffer;

// Copies the lines into a vector, in the buffer's own order with the newest first, so that a case
// can compare them with a plain list.
std::vector<std::string> shown(const ConsoleBuffer& buffer)
{
    return {buffer.lines().begin(), buffer.lines().end()};
}

// Types text the way the engine reports it: key code of the upper-case
// letter or digit, character as typed.
void type(ConsoleBuffer& buffer, const std::string& text)
{
    for (char c : text) {
        // 'a' is 97, so its key is 97 - 97 + 65 = 65, the code of 'A', while the character stays
        // 97. Digits and spaces serve as their own key code.
        const int key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        buffer.keyDown(key, c, 0, nullptr);
    }
}

void press(ConsoleBuffer& buffer, int key, int character = 0, uint32_t flags = 0)
{
    buffer.keyDown(key, character, flags, nullptr);
}

TEST(ConsoleBufferLines, MessagesSplitIntoLinesNewestFirst)
{
    // Lines are expected newest first, so the last part of a message comes out at the front. An
    // empty message still adds one empty line.
    struct Case {
        const char* message;
        std::vector<std::string> lines;
    } cases[] = {
        {"one", {"one"}},
        {"first\nsecond\nthird", {"third", "second", "first"}},
        // A trailing break leaves an empty line below the text.
        {"text\n", {"", "text"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        ConsoleBuffer buffer;
        buffer.addText(c.message);
        EXPECT_EQ(shown(buffer), c.lines) << c.message;
    }
}

TEST(ConsoleBufferLines, KeepsOnlyTheNewest25)
{
    ConsoleBuffer buffer;
    for (int i = 1; i <= 30; ++i)
        buffer.addText("line " + std::to_string(i));
    ASSERT_EQ(buffer.lines().size(), 25u);
    EXPECT_EQ(buffer.lines().front(), "line 30");
    EXPECT_EQ(buffer.lines().back(), "line 6");

    // One message with more parts than the cap keeps its last 25 parts.
    std::string many;
    // The parts run from 0 to 39 with no break after the last, since a trailing break would add an
    // empty line. The cap drops 40 - 25 = 15 of them, 0 to 14, and also the lines left from the
    // loop above.
    for (int i = 0; i < 40; ++i)
        many += std::to_string(i) + (i < 39 ? "\n" : "");
    buffer.addText(many);
    ASSERT_EQ(buffer.lines().size(), 25u);
    EXPECT_EQ(buffer.lines().front(), "39");
    EXPECT_EQ(buffer.lines().back(), "15");
}

TEST(ConsoleBufferHistory, SubmitRecordsDistinctNonEmptyLines)
{
    ConsoleBuffer buffer;
    EXPECT_FALSE(buffer.submit(""));
    EXPECT_TRUE(buffer.history().empty());
    // Repeating the latest entry is accepted but not stored again. "go" after "stop" is stored,
    // because just the entry before it counts as a duplicate. The position ends at 3, one past the
    // newest of the three entries.
    EXPECT_TRUE(buffer.submit("go"));
    EXPECT_TRUE(buffer.submit("go"));
    EXPECT_TRUE(buffer.submit("stop"));
    EXPECT_TRUE(buffer.submit("go"));
    EXPECT_EQ(buffer.history(), (std::vector<std::string>{"go", "stop", "go"}));
    EXPECT_EQ(buffer.historyPosition(), 3);
}

TEST(ConsoleBufferHistory, EnterSubmitsTheTrimmedLineAndEmptiesIt)
{
    ConsoleBuffer buffer;
    // The spaces stay in the input line while it is typed; they are trimmed when Enter submits it.
    type(buffer, "  word  ");
    EXPECT_EQ(buffer.inputLine(), "  word  ");
    EXPECT_FALSE(buffer.keyDown(13, 13, 0, nullptr)) << "Enter is left to the next responder";
    EXPECT_EQ(buffer.inputLine(), "");
    EXPECT_EQ(buffer.history(), std::vector<std::string>{"word"});

    // A line of spaces records nothing.
    type(buffer, "   ");
    // Trimming leaves nothing to submit, so the history still holds just "word".
    press(buffer, 13, 13);
    EXPECT_EQ(buffer.history().size(), 1u);
}

TEST(ConsoleBufferHistory, YesNoPromptAnswersWithoutRecording)
{
    ConsoleBuffer buffer;
    // In this mode the result of submit is the answer itself: true for "y", false for "n" and for
    // the longer "yes".
    buffer.setModeFlags(ConsoleBuffer::kYesNoPrompt);
    EXPECT_TRUE(buffer.submit("y"));
    EXPECT_FALSE(buffer.submit("n"));
    EXPECT_FALSE(buffer.submit("yes"));
    EXPECT_TRUE(buffer.history().empty());
}

TEST(ConsoleBufferHistory, UpAndDownBrowse)
{
    // With no history, Up still counts as handled and changes neither the line nor the position.
    ConsoleBuffer fresh;
    EXPECT_TRUE(fresh.keyDown(38, 0, 0, nullptr));
    EXPECT_EQ(fresh.inputLine(), "");
    EXPECT_EQ(fresh.historyPosition(), 0);

    ConsoleBuffer buffer;
    buffer.submit("a");
    buffer.submit("b");
    // Two entries put the position at 2, one past the newest. Up moves it to 1 ("b") and 0 ("a"),
    // where it stops; Down moves it to 1 and then to 2, where the line is empty, and goes no
    // further.
    press(buffer, 38);
    EXPECT_EQ(buffer.inputLine(), "b");
    press(buffer, 38);
    EXPECT_EQ(buffer.inputLine(), "a");
    press(buffer, 38); // already at the oldest
    EXPECT_EQ(buffer.inputLine(), "a");
    EXPECT_EQ(buffer.historyPosition(), 0);
    press(buffer, 40);
    EXPECT_EQ(buffer.inputLine(), "b");
    EXPECT_TRUE(buffer.keyDown(40, 0, 0, nullptr));
    EXPECT_EQ(buffer.inputLine(), "") << "Down past the newest entry empties the line";
    press(buffer, 40);
    EXPECT_EQ(buffer.historyPosition(), 2);
}

TEST(ConsoleBufferKeys, CharactersAndTheirResults)
{
    // Each case starts from a buffer that holds "x", so the line shows whether the key added,
    // removed or left text. The handled flag is separate from the effect: Backspace changes the
    // line and still returns false, Tab changes nothing here and returns true.
    struct Case {
        const char* what;
        int key;
        int character;
        bool handled;
        const char* line;
    } cases[] = {
        {"letter", 'A', 'a', true, "xa"},
        {"space", ' ', ' ', true, "x "},
        {"closing brace (125)", 221, '}', true, "x}"},
        {"tilde (126) is refused", 192, '~', false, "x"},
        {"backquote is refused", 192, '`', false, "x"},
        {"control character", 27, 27, false, "x"},
        {"V without Ctrl types v", 86, 'v', true, "xv"},
        {"Backspace removes, unhandled", 8, 8, false, ""},
        {"Tab with no names", 9, 9, true, "x"},
    };
    for (const Case& c : cases) {
        ConsoleBuffer buffer;
        type(buffer, "x");
        EXPECT_EQ(buffer.keyDown(c.key, c.character, 0, nullptr), c.handled) << c.what;
        EXPECT_EQ(buffer.inputLine(), c.line) << c.what;
    }

    ConsoleBuffer empty;
    EXPECT_FALSE(empty.keyDown(8, 8, 0, nullptr));
    EXPECT_EQ(empty.inputLine(), "");
}

TEST(ConsoleBufferKeys, TabCompletesWithTheFirstMatchingName)
{
    ConsoleBuffer buffer;
    // Both "volume" and "vsync" start with "v"; the earlier one is taken, and a space is added
    // after it.
    buffer.completionNames() = {"quit", "volume", "vsync"};
    type(buffer, "v");
    EXPECT_TRUE(buffer.keyDown(9, 9, 0, nullptr));
    EXPECT_EQ(buffer.inputLine(), "volume ");

    ConsoleBuffer none;
    none.completionNames() = {"quit"};
    type(none, "x");
    press(none, 9, 9);
    EXPECT_EQ(none.inputLine(), "x");

    ConsoleBuffer blank;
    blank.completionNames() = {"quit"};
    press(blank, 9, 9);
    EXPECT_EQ(blank.inputLine(), "") << "an empty line completes to nothing";
}

// Serves as the clipboard reader that keyDown takes as its last argument: it fills the text and
// returns true when there is some.
bool clipboardWithAbc(std::string& text)
{
    text = "abc";
    return true;
}

bool emptyClipboard(std::string&)
{
    return false;
}

TEST(ConsoleBufferKeys, CtrlVAppendsTheClipboardText)
{
    ConsoleBuffer buffer;
    type(buffer, "x");
    // With Ctrl held, V arrives as the control character 22, and the flag is what makes it a
    // paste. The key counts as handled even when the reader has no text or there is no reader at
    // all.
    EXPECT_TRUE(buffer.keyDown(86, 22, ConsoleBuffer::kControlFlag, clipboardWithAbc));
    EXPECT_EQ(buffer.inputLine(), "xabc");
    EXPECT_TRUE(buffer.keyDown(86, 22, ConsoleBuffer::kControlFlag, emptyClipboard));
    EXPECT_EQ(buffer.inputLine(), "xabc");
    EXPECT_TRUE(buffer.keyDown(86, 22, ConsoleBuffer::kControlFlag, nullptr));
    EXPECT_EQ(buffer.inputLine(), "xabc");
}

// Sends one key-down event straight to the console.
bool keyDown(wf::Console& console, int key, int character)
{
    wf::InputEvent event;
    event.type = wf::InputEvent::kKeyDown;
    event.key = key;
    event.character = character;
    return console.keyDown(event);
}

// The console is one per process: every test starts from it as it is first
// made (hidden, paused, no text, no next responder) and leaves it so, in
// whatever order the tests run.
class ConsoleElement : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        wf::Console& console = wf::Console::instance();
        console.pause();
        console.setVisible(false);
        console.setNextResponder(nullptr);
        // Assigning a new buffer clears the lines, the input line and the history in one step.
        console.buffer() = wf::ConsoleBuffer();
    }
};

TEST_F(ConsoleElement, StartsHiddenPausedAndOnTop)
{
    wf::Console& console = wf::Console::instance();
    EXPECT_EQ(&console, &wf::Console::instance());
    EXPECT_EQ(console.name(), "MainConsole");
    EXPECT_EQ(console.order(), 1000);
    EXPECT_FALSE(console.visible());
    EXPECT_TRUE(console.paused());
    EXPECT_TRUE(console.acceptsFirstResponder());
    // The next test depends on this appender: what is logged to the root logger ends up in the
    // console's lines.
    auto appender = log4cplus::Logger::getRoot().getAppender("consoleLogger");
    EXPECT_TRUE(appender) << "the console appender is on the root logger";
}

TEST_F(ConsoleElement, LogMessagesReachItsLinesAsPlainText)
{
    wf::Console& console = wf::Console::instance();
    // The message arrives without level or time and is split at its break just as addText does it.
    log4cplus::Logger::getRoot().log(log4cplus::ERROR_LOG_LEVEL, "first part\nsecond part");
    EXPECT_EQ(shown(console.buffer()), (std::vector<std::string>{"second part", "first part"}));
}

TEST_F(ConsoleElement, ResumingEmptiesTheInputLineOnlyWhenPaused)
{
    wf::Console& console = wf::Console::instance();
    // After the reset the console is paused, yet it takes typed characters. The "h" gives resume()
    // something to clear.
    EXPECT_TRUE(keyDown(console, 'H', 'h'));
    EXPECT_EQ(console.buffer().inputLine(), "h");
    console.resume();
    EXPECT_FALSE(console.paused());
    EXPECT_EQ(console.buffer().inputLine(), "");

    keyDown(console, 'H', 'h');
    console.resume(); // already running: the line stays
    EXPECT_EQ(console.buffer().inputLine(), "h");
}

} // namespace
