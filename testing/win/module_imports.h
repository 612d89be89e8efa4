// Reads the names of the DLLs a loaded module imports from its PE import
// directory, so tests can check what a shipped DLL needs besides itself.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

// Upper-cased, as the loader compares them without case.
inline std::set<std::string> moduleImportNames(HMODULE module) {
  std::set<std::string> names;
  auto* base = reinterpret_cast<const BYTE*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return names;
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); entry->Name;
       ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    names.insert(name);
  }
  return names;
}
