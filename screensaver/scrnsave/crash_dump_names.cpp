#include "screensaver/scrnsave/crash_dump_names.h"

#include <algorithm>
#include <cstdio>

namespace scrnsave {

namespace {

constexpr char kPrefix[] = "crash-";
constexpr char kSuffix[] = ".dmp";

bool digits(const std::string& text, std::size_t from, std::size_t count)
{
    if (from + count > text.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

} // namespace

bool formatCrashDumpName(const CrashTime& t, unsigned long processId, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    if (t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 60)
        return false;
    const int length = std::snprintf(out, size, "%s%04u%02u%02u-%02u%02u%02u-%lu%s", kPrefix, t.year, t.month, t.day,
                                     t.hour, t.minute, t.second, processId, kSuffix);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool isCrashDumpName(const std::string& name)
{
    // crash-YYYYMMDD-HHMMSS-<1 to 10 digits>.dmp
    const std::size_t prefix = sizeof(kPrefix) - 1;
    const std::size_t suffix = sizeof(kSuffix) - 1;
    const std::size_t fixed = prefix + 8 + 1 + 6 + 1;
    if (name.size() < fixed + 1 + suffix || name.size() > fixed + 10 + suffix)
        return false;
    if (name.compare(0, prefix, kPrefix) != 0 || name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    return digits(name, prefix, 8) && name[prefix + 8] == '-' && digits(name, prefix + 9, 6) &&
           name[prefix + 15] == '-' && digits(name, fixed, name.size() - suffix - fixed);
}

std::vector<std::string> crashDumpsBeyond(const std::vector<std::string>& names, std::size_t keep)
{
    std::vector<std::string> dumps;
    for (const std::string& name : names)
        if (isCrashDumpName(name))
            dumps.push_back(name);
    // The time comes first in a fixed width: the name's order is the time's.
    std::sort(dumps.begin(), dumps.end());
    dumps.erase(std::unique(dumps.begin(), dumps.end()), dumps.end());
    if (dumps.size() <= keep)
        return {};
    dumps.resize(dumps.size() - keep);
    return dumps;
}

} // namespace scrnsave
