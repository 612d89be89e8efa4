#pragma once

#include <string>

namespace wf {

// A shell folder of the current user (CSIDL_DESKTOPDIRECTORY,
// CSIDL_PERSONAL, CSIDL_APPDATA...), without a trailing backslash; with
// `create` Windows makes it when it is missing. False when it is unknown.
bool shellFolder(int csidl, std::string& folder, bool create = false);

// The user's roaming application-data folder, created when missing.
bool roamingAppDataFolder(std::string& folder);

} // namespace wf
