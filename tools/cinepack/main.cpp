/*
 * Gathers the program's arguments as UTF-16 strings, from wmain on Windows and by conversion from
 * UTF-8 elsewhere, and returns runCinepack's result as the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/cinepack/cinepack_command.h"

#ifdef _WIN32
#include <windows.h>

// wmain: paths arrive as UTF-16, whatever the console's code page.
int wmain(int argc, wchar_t** argv) {
  // runCinepack writes UTF-8, which the console would otherwise show in its own code page.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::wstring> arguments(argv + 1, argv + argc);
  return cinepack::runCinepack(arguments, std::cout, std::cerr);
}
#else
#include "cinefeed/file_system/utf16_text.h"

int main(int argc, char** argv) {
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(lks::file_system::utf16FromUtf8(argv[i]));
  return cinepack::runCinepack(arguments, std::cout, std::cerr);
}
#endif
