#pragma once

#include <string>

#if defined(_WIN32)
// The user's roaming application-data folder, created when missing. False
// when Windows cannot give it.
bool roamingAppDataFolder(std::string& folder);
#endif
