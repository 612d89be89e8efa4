/*
 * Builds the message table once, on the first registry() call, and remembers that it has been
 * made.
 */
#include "screensaver/wf/application/localisation.h"

namespace wf {
namespace {

Localisation* made = nullptr;

} // namespace

Localisation& Localisation::registry()
{
    static Localisation localisation;
    // Set on each call, to the same object every time. exists() reads the pointer alone, so asking
    // does not create the registry.
    made = &localisation;
    return localisation;
}

bool Localisation::exists()
{
    return made != nullptr;
}

Localisation::Localisation() : strings_(StringTable::load(""))
{
    // Each entry goes in front of the previous ones.
    strings_.add("NO_SOUND_CARD", "Sound card not detected. The game will continue without audio.");
    strings_.add("WARNING", "Warning!");
    strings_.add("FORCING_FULLSCREEN",
                 "Your screen resolution is not supported for windowed game mode.\n"
                 "Game will be automatically switched to full screen.");
    strings_.add("CANNOT_SWITCH_WINDOWED",
                 "The game cannot be switched to windowed mode\n"
                 "because your screen resolution is not supported.");
}

} // namespace wf
