#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cinepack {

enum ExitCode { kSuccess = 0, kFailure = 1, kUsageError = 2 };

// Runs one cinepack command line (arguments after the program name, as UTF-16).
// Results go to out, messages to err, both UTF-8.
int runCinepack(const std::vector<std::wstring>& arguments, std::ostream& out, std::ostream& err);

}  // namespace cinepack
