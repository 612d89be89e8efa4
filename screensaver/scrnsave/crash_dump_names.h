#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace scrnsave {

// How many crash dumps the data folder keeps. A saver that crashes at every
// start would otherwise add a dump each time the screen goes idle; the
// newest few show what goes wrong, and five small dumps stay well under a
// megabyte.
constexpr std::size_t kCrashDumpsKept = 5;

// When a crash happened, in UTC, so that names sort by time across clock
// changes for daylight saving.
struct CrashTime {
    unsigned year, month, day, hour, minute, second;
};

// Writes "crash-YYYYMMDD-HHMMSS-<process id>.dmp" into `out`, a buffer of
// `size` characters, without allocating (the process is dying). The names
// sort by time; the process id keeps two crashes of one second apart.
// False, with `out` empty, when the name does not fit or a field is out of
// range.
bool formatCrashDumpName(const CrashTime& time, unsigned long processId, char* out, std::size_t size);

// True for a name formatCrashDumpName makes; other files of the folder are
// never counted or deleted.
bool isCrashDumpName(const std::string& name);

// Of the file names found in the data folder, the crash dumps to delete so
// that the newest `keep` remain, oldest first.
std::vector<std::string> crashDumpsBeyond(const std::vector<std::string>& names, std::size_t keep);

} // namespace scrnsave
