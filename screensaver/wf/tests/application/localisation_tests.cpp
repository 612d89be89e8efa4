/*
 * Checks the process-wide localisation registry: that asking whether it exists does not make it,
 * and what it holds once made. The first test needs a process where nothing has used the registry,
 * while the second uses this process's own and must leave its language as found.
 */
#include "screensaver/wf/application/localisation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The registry is made once per process, so whether it exists before its
// first use is asked in a fresh process.
TEST(Localisation, NotMadeBeforeItsFirstUse)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Exit code 0 needs both halves: absent before the call to registry and present after it.
    EXPECT_EXIT(
        {
            const bool before = wf::Localisation::exists();
            wf::Localisation::registry();
            std::_Exit(!before && wf::Localisation::exists() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Localisation, MadeWithEnglishAndFourBuiltInEntries)
{
    wf::Localisation& registry = wf::Localisation::registry();
    EXPECT_TRUE(wf::Localisation::exists());
    // Repeated calls must give the same object, not a fresh copy.
    EXPECT_EQ(&registry, &wf::Localisation::registry());
    EXPECT_EQ(registry.languageCode(), "EN");

    std::vector<std::pair<std::string, std::string>> entries;
    // Copies the linked list in its own order, so the comparison below fails on a reordered,
    // missing or extra entry as well as on changed text.
    for (const StringTableEntry* e = registry.strings().head(); e; e = e->next)
        entries.emplace_back(e->name, e->value);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CANNOT_SWITCH_WINDOWED",
         "The game cannot be switched to windowed mode\nbecause your screen resolution is not supported."},
        {"FORCING_FULLSCREEN",
         "Your screen resolution is not supported for windowed game mode.\n"
         "Game will be automatically switched to full screen."},
        {"WARNING", "Warning!"},
        {"NO_SOUND_CARD", "Sound card not detected. The game will continue without audio."},
    };
    EXPECT_EQ(entries, expected);

    registry.setLanguageCode("FR");
    // Reading through a new call shows that the change is kept in the shared object.
    EXPECT_EQ(wf::Localisation::registry().languageCode(), "FR");
    registry.setLanguageCode("EN"); // as made, for whatever runs next
}

} // namespace
