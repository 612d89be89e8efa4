#pragma once

#include <cstddef>
#include <functional>
#include <string>

constexpr size_t StringTableNameLimit = 63;
constexpr size_t StringTableValueLimit = 8191;

enum class StringTableParse { Complete, WrongHeader, MalformedEntry };

// Parses string-table text (header "[QTMSTRINGTABLE]" plus one character,
// then comments and name = "value" entries), calling entry for each complete
// entry in file order. Names are cut at 63 and values at 8191 characters.
// A zero byte ends the text.
StringTableParse parseStringTable(const char* text, size_t size,
                                  const std::function<void(const std::string& name, const std::string& value)>& entry);
