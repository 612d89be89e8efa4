/*
 * Edits the console's input line key by key and keeps the log lines and the command history beside
 * it. keyDown() routes each key: Enter hands the trimmed line to submit(), Up and Down walk the
 * history, Tab completes, and other keys end in acceptCharacter(). submit() and the browsing share
 * historyPosition_, which runs from 0 to the history's size; the size itself stands for the fresh
 * line after the newest entry.
 */
#include "screensaver/wf/console/console_buffer.h"

#include "screensaver/ph/split_string.h"

namespace wf {
namespace {

enum : int32_t { kBackspace = 8, kTab = 9, kEnter = 13, kUp = 38, kDown = 40, kLetterV = 86 };

std::string trimSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

void ConsoleBuffer::addText(const std::string& text)
{
    // Each part goes to the front, so "a\nb" leaves b ahead of a.
    for (const std::string& part : splitString(text, "\n"))
        lines_.push_front(part);
    while (lines_.size() > kMaxLines)
        lines_.pop_back();
}

bool ConsoleBuffer::submit(const std::string& line)
{
    if (modeFlags_ & kYesNoPrompt)
        return line == "y";
    if (line.empty())
        return false;
    // Only an immediate repeat is skipped: a, a is stored once, but a, b, a gives three entries.
    if (history_.empty() || history_.back() != line)
        history_.push_back(line);
    historyPosition_ = static_cast<int32_t>(history_.size());
    return true;
}

bool ConsoleBuffer::keyDown(int32_t key, int32_t character, uint32_t flags, ClipboardTextReader clipboard)
{
    switch (key) {
    case kBackspace:
        if (!inputLine_.empty())
            inputLine_.pop_back();
        // Its character (8) is never accepted: the key stays unhandled.
        return acceptCharacter(character);
    case kTab:
        complete();
        return true;
    case kEnter:
        // The line is cleared whatever submit() answers. Enter's character, 13, is below 32, so
        // acceptCharacter() then adds nothing and the key counts as unhandled.
        submit(trimSpaces(inputLine_));
        inputLine_.clear();
        return acceptCharacter(character);
    case kUp:
        browseBack();
        return true;
    case kDown:
        browseForward();
        return true;
    case kLetterV:
        if (flags & kControlFlag) {
            std::string pasted;
            if (clipboard && clipboard(pasted))
                inputLine_ += pasted;
            // Ctrl+V is handled even when nothing could be pasted, so it never types a letter.
            return true;
        }
        return acceptCharacter(character);
    default:
        return acceptCharacter(character);
    }
}

bool ConsoleBuffer::acceptCharacter(int32_t character)
{
    // The backquote toggles the console, so it never lands in the line.
    if (character < 32 || character > 125 || character == '`')
        return false;
    inputLine_ += static_cast<char>(character);
    return true;
}

void ConsoleBuffer::complete()
{
    if (inputLine_.empty())
        return;
    for (const std::string& name : completionNames_) {
        // The first name in list order wins, and case matters. A name shorter than the typed text
        // cannot match.
        if (name.compare(0, inputLine_.size(), inputLine_) == 0) {
            inputLine_ = name + " ";
            return;
        }
    }
}

void ConsoleBuffer::browseBack()
{
    // At the oldest entry, or with an empty history, the line stays as it is.
    if (historyPosition_ <= 0)
        return;
    --historyPosition_;
    // The history never shrinks, so the position stays inside it.
    inputLine_ = history_[static_cast<std::size_t>(historyPosition_)];
}

void ConsoleBuffer::browseForward()
{
    ++historyPosition_;
    const auto size = static_cast<int32_t>(history_.size());
    // With 3 entries, Down at position 2 gives 3, which is past the newest: the position is held
    // at 3 and the line becomes empty.
    if (historyPosition_ >= size) {
        historyPosition_ = size;
        inputLine_.clear();
        return;
    }
    inputLine_ = history_[static_cast<std::size_t>(historyPosition_)];
}

} // namespace wf
