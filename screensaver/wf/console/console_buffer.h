#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace wf {

// Reads the clipboard's text; false when there is none or it cannot be had.
using ClipboardTextReader = bool (*)(std::string& text);

// The console's text: the shown log lines, the input line with its history,
// and the names offered for completion. Knows nothing of drawing or windows.
class ConsoleBuffer {
public:
    static constexpr std::size_t kMaxLines = 25;
    static constexpr uint32_t kYesNoPrompt = 1u << 0;
    // Event flag of the Ctrl key.
    static constexpr uint32_t kControlFlag = 0x2;

    // Each "\n"-separated part becomes a line, the last part newest; the
    // oldest lines beyond kMaxLines are dropped.
    void addText(const std::string& text);
    // Records a line in the history (see the definition); in yes/no prompt
    // mode only answers whether the line is "y".
    bool submit(const std::string& line);
    // One key-down; true when the console handled it. The clipboard reader
    // may be null (nothing is pasted).
    bool keyDown(int32_t key, int32_t character, uint32_t flags, ClipboardTextReader clipboard);

    // Newest first.
    const std::deque<std::string>& lines() const { return lines_; }
    const std::string& inputLine() const { return inputLine_; }
    void clearInputLine() { inputLine_.clear(); }
    // Oldest first.
    const std::vector<std::string>& history() const { return history_; }
    int32_t historyPosition() const { return historyPosition_; }
    std::vector<std::string>& completionNames() { return completionNames_; }
    uint32_t modeFlags() const { return modeFlags_; }
    void setModeFlags(uint32_t flags) { modeFlags_ = flags; }

private:
    bool acceptCharacter(int32_t character);
    void complete();
    void browseBack();
    void browseForward();

    uint32_t modeFlags_ = 0;
    std::string inputLine_;
    std::vector<std::string> history_;
    std::deque<std::string> lines_;
    std::vector<std::string> completionNames_;
    int32_t historyPosition_ = 0;
};

} // namespace wf
