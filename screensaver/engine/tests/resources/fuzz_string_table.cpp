// Arbitrary bytes as the text of a string table, parsed to the end: every
// name and value stays within its limit, and the names together are never
// longer than the input.
#include "screensaver/engine/resources/string_table_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    size_t total = 0;
    parseStringTable(reinterpret_cast<const char*>(bytes), size, [&](const std::string& name, const std::string& value) {
        if (name.size() > StringTableNameLimit || value.size() > StringTableValueLimit)
            __builtin_trap();
        total += name.size();
        if (total > size)
            __builtin_trap();
    });
    return 0;
}
