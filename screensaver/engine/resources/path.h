#pragma once

#include <cstddef>
#include <string>

// Path rules of the engine's resources. Paths are 8-bit Windows paths of at
// most kMaxResourcePath characters including the terminator.
constexpr size_t kMaxResourcePath = 260;

// Absolute: begins with '\' or '/', or has a drive colon as second character.
bool isAbsoluteResourceName(const char* name);

// The full path of a name: the application folder for null, an absolute name
// unchanged, a relative name appended to the folder; '/' becomes '\'. Answers
// false (out untouched) when the result would not fit kMaxResourcePath.
bool composeFullPath(const char* applicationFolder, const char* name, std::string& out);

// The form names are compared in inside packs: ASCII upper case, '\' for '/'.
std::string packEntryKey(const char* name);
void toUpperAscii(std::string& text);

// The folder of a module path, cut after its last backslash (which stays);
// without a backslash only the first character remains.
std::string folderOfModulePath(const char* modulePath);
