/*
 * Collects a line in chunks of up to 32 bytes until a break or the end of the stream. A chunk
 * often runs past the break, so the stream is moved back afterwards and has to support tell and
 * seek.
 */
#include "screensaver/ph/read_line.h"

#include <cstring>

namespace {

constexpr uint32_t ChunkSize = 32;

// Asks for no more than is left: memory streams read all or nothing, so a
// full chunk near the end would deliver nothing and lose the last bytes.
uint32_t readChunk(ph::IInputStream& stream, char* buffer)
{
    const uint32_t position = stream.tell();
    const uint32_t size = stream.size();
    uint32_t wanted = ChunkSize;
    // For a 40-byte stream the first chunk asks for 32 bytes and the second for 8.
    if (position < size && size - position < wanted)
        wanted = size - position;
    return stream.read(buffer, wanted);
}

} // namespace

bool readLine(ph::IInputStream& stream, std::string& line)
{
    line.clear();
    char buffer[ChunkSize + 1];
    for (;;) {
        const uint32_t start = stream.tell();
        const uint32_t got = readChunk(stream, buffer);
        // A last line of exactly 32 bytes ends here on the second pass and still counts as a line.
        if (got == 0)
            return !line.empty();
        buffer[got] = '\0';

        bool broke = false;
        for (uint32_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n' && buffer[i] != '\r')
                continue;
            uint32_t breakLength = 1;
            if (buffer[i] == '\r') {
                if (i + 1 < got) {
                    if (buffer[i + 1] == '\n')
                        breakLength = 2;
                } else {
                    // A CR in the chunk's last byte needs one more byte to tell CR LF from a lone
                    // CR; the seek below gives back any other byte.
                    char next = 0;
                    if (stream.read(&next, 1) == 1 && next == '\n')
                        breakLength = 2;
                }
            }
            buffer[i] = '\0';
            // For "ab", CR, LF, "cd" read from 0, i is 2 and breakLength 2, so the next line
            // starts at 4.
            stream.seek(start + i + breakLength);
            broke = true;
            break;
        }
        line.append(buffer, std::strlen(buffer));
        if (broke || got < ChunkSize)
            return true;
    }
}
