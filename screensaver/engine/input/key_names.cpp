/*
 * Turns a key code into a display name through a 256-entry table that the first call builds. The
 * constructor fills the whole table with "?" and then overwrites the entries of named keys,
 * digits, letters, number pad and function keys. Later calls only read it, and the returned names
 * stay valid until the program ends.
 */
#include "screensaver/engine/input/key_names.h"

#include <array>
#include <cstddef>

namespace {

// Built once: most names follow the code ranges (digits, letters, F-keys).
struct KeyNameTable {
    // Many of these pointers lead into singles and numbered of the same object, so a copied table
    // would still point into the original.
    std::array<const char*, 256> names;
    char singles[256][2] = {};
    char numbered[256][12] = {};

    KeyNameTable()
    {
        names.fill("?");
        const struct { int code; const char* name; } fixed[] = {
            {0x01, "Left Mouse Button"}, {0x02, "Right Mouse Button"}, {0x04, "Middle Mouse Button"},
            {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"},
            {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"}, {0x13, "Pause"}, {0x14, "Caps Lock"},
            {0x1B, "Escape"}, {0x20, "Space"},
            {0x21, "Page Up"}, {0x22, "Page Down"}, {0x23, "End"}, {0x24, "Home"},
            {0x25, "Left Arrow"}, {0x26, "Up Arrow"}, {0x27, "Right Arrow"}, {0x28, "Down Arrow"},
            {0x2D, "Insert"}, {0x2E, "Delete"},
            {0x5B, "Left Win"}, {0x5C, "Right Win"}, {0x5D, "Application"},
            {0x6A, "Multiply"}, {0x6B, "Add"}, {0x6D, "Subtract"}, {0x6E, "Decimal"}, {0x6F, "Divide"},
            {0x90, "Num Lock"}, {0x91, "Scroll Lock"},
            {0xBA, "Semicolon"}, {0xBB, "Equals"}, {0xBC, "Comma"}, {0xBD, "Minus"},
            {0xBE, "Period"}, {0xBF, "Slash"}, {0xC0, "Grave"},
            {0xDB, "Left bracket"}, {0xDC, "Backslash"}, {0xDD, "Right bracket"}, {0xDE, "Apostrophe"},
        };
        for (const auto& entry : fixed)
            names[entry.code] = entry.name;
        for (int code = '0'; code <= '9'; ++code)
            nameAsCharacter(code);
        for (int code = 'A'; code <= 'Z'; ++code)
            nameAsCharacter(code);
        for (int digit = 0; digit <= 9; ++digit)
            nameNumbered(0x60 + digit, "NumPad ", digit);
        // 0x6F + 1 is 0x70, the code of F1, and 0x6F + 12 is 0x7B, the code of F12.
        for (int function = 1; function <= 12; ++function)
            nameNumbered(0x6F + function, "F", function);
    }

    void nameAsCharacter(int code)
    {
        // The second char is still zero from the initializer and ends the string.
        singles[code][0] = static_cast<char>(code);
        names[code] = singles[code];
    }

    void nameNumbered(int code, const char* prefix, int number)
    {
        // The longest result, the number pad prefix with one digit, takes 9 of the 12 chars
        // including its final zero.
        char* out = numbered[code];
        int length = 0;
        while (prefix[length] != '\0') {
            out[length] = prefix[length];
            ++length;
        }
        // The tens digit is written only from 10 up: 12 gives "12", while 7 gives "7" and not
        // "07".
        if (number >= 10)
            out[length++] = static_cast<char>('0' + number / 10);
        out[length++] = static_cast<char>('0' + number % 10);
        out[length] = '\0';
        names[code] = out;
    }
};

} // namespace

const char* keyName(int32_t keyCode)
{
    static const KeyNameTable table;
    if (keyCode < 0 || keyCode > 255)
        return "?";
    return table.names[static_cast<size_t>(keyCode)];
}
