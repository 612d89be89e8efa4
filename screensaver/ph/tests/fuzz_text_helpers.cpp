// Arbitrary bytes (up to 1 MB) as a memory stream read line by line: the
// lines never add up to more than the input, each line split on " = " and
// joined again is the line, and it is also split on a separator made of the
// input's first (size mod 4) bytes, possibly none.
#include "screensaver/ph/data.h"
#include "screensaver/ph/memory_reader.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/read_line.h"
#include "screensaver/ph/split_string.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 1 << 20)
        return 0;
    ph::Pointer<ph::Data<char>> data(new ph::Data<char>(static_cast<uint32_t>(size)), ph::adopt);
    if (size)
        std::memcpy(data->elements, bytes, size);
    ph::Pointer<ph::MemoryReader> stream(new ph::MemoryReader(data.get()), ph::adopt);

    const std::string separator = size ? std::string(reinterpret_cast<const char*>(bytes), size % 4) : " = ";
    std::string line;
    size_t consumed = 0;
    while (readLine(*stream, line)) {
        consumed += line.size();
        if (consumed > size)
            __builtin_trap();
        std::string joined;
        const auto pieces = splitString(line, " = ");
        for (size_t i = 0; i < pieces.size(); ++i)
            joined += (i ? " = " : "") + pieces[i];
        if (joined != line)
            __builtin_trap();
        splitString(line, separator);
    }
    return 0;
}
