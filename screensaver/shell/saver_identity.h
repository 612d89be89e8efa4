// Whose the game's files are: the screen saver runs under this company and
// product, which name its per-user data folder, and every shipped file's
// version information carries them. Plain macros, because the resource
// compiler and the build read this file too.
#pragma once

#define SAVER_COMPANY "Larkspire"
#define SAVER_PRODUCT "Driftmoor_LanternTide_GE"
// The name Windows shows for the screen saver in its settings.
#define SAVER_DISPLAY_NAME "Driftmoor Lantern Tide"
