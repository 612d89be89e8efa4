/*
 * Runs parseCommandLine over tables of argument texts and compares the results with the expected
 * modes and window numbers. Modes are compared by name, so a failure prints words, and the quoted
 * argument text tells which row failed.
 */
#include "screensaver/scrnsave/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using scrnsave::RunMode;

struct Case {
    const char* arguments;
    RunMode mode;
    uintptr_t window;
};

std::string modeName(RunMode mode)
{
    // Without a default label, compilers that check enum switches can warn when a mode is added.
    switch (mode) {
    case RunMode::FullScreen:
        return "full screen";
    case RunMode::Preview:
        return "preview";
    case RunMode::Configure:
        return "configure";
    case RunMode::Invalid:
        return "invalid";
    }
    return "?";
}

TEST(ScreenSaverCommandLine, SwitchesInEitherFormAndCase)
{
    // In "/a 100" the expected window is 0, because a number after an unknown switch is not read.
    const Case cases[] = {
        {"/s", RunMode::FullScreen, 0},
        {"-S", RunMode::FullScreen, 0},
        {"  /s  ", RunMode::FullScreen, 0},
        {"s", RunMode::FullScreen, 0},
        {"/p 1234", RunMode::Preview, 1234},
        {"-P 1234", RunMode::Preview, 1234},
        {"/p:5678", RunMode::Preview, 5678},
        {"/p\t42", RunMode::Preview, 42},
        {"/p: 77", RunMode::Preview, 77},
        {"/c", RunMode::Configure, 0},
        {"-C", RunMode::Configure, 0},
        {"/c:4096", RunMode::Configure, 4096},
        {"/c 99", RunMode::Configure, 99},
        {"", RunMode::Configure, 0},
        {"   ", RunMode::Configure, 0},
        {"/a 100", RunMode::Configure, 0},
        {"/x", RunMode::Configure, 0},
        {"/", RunMode::Configure, 0},
    };
    for (const Case& c : cases) {
        const scrnsave::CommandLine parsed = scrnsave::parseCommandLine(c.arguments);
        EXPECT_EQ(modeName(parsed.mode), modeName(c.mode)) << '"' << c.arguments << '"';
        EXPECT_EQ(parsed.window, c.window) << '"' << c.arguments << '"';
    }
}

// A preview needs the box it draws in; without a usable number there is
// nothing to do, rather than a window parented to 0 or to a wrapped value.
TEST(ScreenSaverCommandLine, PreviewWithoutUsableWindowIsInvalid)
{
    // The rows fail at different points: "-5" stops at the minus sign, since only digits are read;
    // "0" parses but names no window; the last number overflows even a 64-bit uintptr_t.
    const char* cases[] = {
        "/p",
        "/p ",
        "/p:",
        "/p abc",
        "/p -5",
        "/p 0",
        "/p 99999999999999999999999999999999",
    };
    for (const char* arguments : cases)
        EXPECT_EQ(modeName(scrnsave::parseCommandLine(arguments).mode), "invalid") << '"' << arguments << '"';
}

TEST(ScreenSaverCommandLine, NullTextIsConfiguration)
{
    const scrnsave::CommandLine parsed = scrnsave::parseCommandLine(nullptr);
    EXPECT_EQ(modeName(parsed.mode), "configure");
    EXPECT_EQ(parsed.window, 0u);
}

TEST(ScreenSaverCommandLine, ConfigurationWithBadOwnerHasNoOwner)
{
    // Neither a text without digits nor an overflowing number may leave a partial value behind as
    // the owner.
    EXPECT_EQ(scrnsave::parseCommandLine("/c:xyz").window, 0u);
    EXPECT_EQ(scrnsave::parseCommandLine("/c 99999999999999999999999999999999").window, 0u);
}

} // namespace
