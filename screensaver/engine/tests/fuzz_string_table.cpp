// Parses arbitrary bytes as a string table and checks the limits hold.
#include "screensaver/engine/string_table_parser.h"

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
