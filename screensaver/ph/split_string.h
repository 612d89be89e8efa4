#pragma once

#include <string>
#include <vector>

// The pieces of text between occurrences of separator, in order; empty
// pieces are kept and the text after the last separator is always the final
// piece. An empty separator splits nothing.
std::vector<std::string> splitString(const std::string& text, const std::string& separator);
