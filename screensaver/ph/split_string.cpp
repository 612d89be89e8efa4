/*
 * Cuts text from left to right, resuming after each match, so matches do not overlap.
 */
#include "screensaver/ph/split_string.h"

std::vector<std::string> splitString(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty separator would match at start without moving it, and the loop would never end.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type hit = text.find(separator, start);
        if (hit == std::string::npos)
            break;
        pieces.push_back(text.substr(start, hit - start));
        start = hit + separator.size();
    }
    // After a trailing separator start equals the text's length, which substr turns into an empty
    // piece.
    pieces.push_back(text.substr(start));
    return pieces;
}
