#pragma once

#include "screensaver/wf/console/console_buffer.h"
#include "screensaver/wf/tree/element.h"

#include <string>

namespace wf {

class Console;

// Draws the console; the program installs the one for its renderer. Without
// one the console keeps its text but shows nothing.
using ConsolePainter = void (*)(Console& console);

// The on-screen console: the latest log lines over the picture and an input
// line with history, paste and completion. One per process, in static
// storage; the application adds it to its tree and toggles it.
class Console : public Element {
public:
    static Console& instance();

    ~Console() override;

    void addText(const std::string& text) { buffer_.addText(text); }
    bool submit(const std::string& line) { return buffer_.submit(line); }
    ConsoleBuffer& buffer() { return buffer_; }
    const ConsoleBuffer& buffer() const { return buffer_; }

    // Element slots.
    void drawContent() override;
    // Showing the console starts a fresh input line.
    void resume() override;

    // Responder slots.
    bool keyDown(const InputEvent& event) override;
    bool acceptsFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    static void setPainter(ConsolePainter painter);
    static void setClipboardReader(ClipboardTextReader reader);

    // False once the static console has been destroyed at process exit, so
    // that late log messages do not reach it.
    static bool alive();

private:
    Console();

    ConsoleBuffer buffer_;
};

} // namespace wf
