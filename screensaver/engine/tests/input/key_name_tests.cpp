/*
 * Looks up key names by virtual-key code and checks that codes without a name, negative or past
 * the table, all give "?" instead of failing.
 */
#include "screensaver/engine/input/key_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(KeyNames, NamesByCode)
{
    // Both ends of the digit, letter and NumPad digit runs are listed, so a run that is one entry
    // short or shifted shows up.
    struct Case {
        int code;
        const char* name;
    } const cases[] = {
        {0x01, "Left Mouse Button"}, {0x04, "Middle Mouse Button"}, {0x0D, "Enter"},
        {0x14, "Caps Lock"},         {0x20, "Space"},               {0x28, "Down Arrow"},
        {0x30, "0"},                 {0x39, "9"},                   {0x41, "A"},
        {0x5A, "Z"},                 {0x5D, "Application"},         {0x60, "NumPad 0"},
        {0x69, "NumPad 9"},          {0x6F, "Divide"},              {0x70, "F1"},
        {0x79, "F10"},               {0x7B, "F12"},                 {0x91, "Scroll Lock"},
        {0xC0, "Grave"},             {0xDE, "Apostrophe"},
        // unnamed codes and codes outside the table
        {0x00, "?"}, {0x07, "?"}, {0x6C, "?"}, {0x7C, "?"}, {0xFF, "?"}, {-1, "?"}, {256, "?"},
    };
    // Wrapped in std::string to compare the text, not the pointers.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(keyName(c.code)), c.name) << std::hex << c.code;
}
