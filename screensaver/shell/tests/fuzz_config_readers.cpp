// Arbitrary bytes as a configuration file on disk (one scratch file,
// rewritten for each input), read by both configuration readers: the
// key/value map through the file system's base path, the movie lookup by the
// file's full path. Neither keeps a " = " separator in what it returns, and
// the movie name is never longer than the file.
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/shell/config_map.h"
#include "screensaver/shell/movie_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Removes the scratch folder when the fuzzer exits.
struct ScratchCleanup {
    std::string folder;
    ~ScratchCleanup()
    {
        std::error_code ignored;
        if (folder.size() > 5)
            std::filesystem::remove_all(folder, ignored);
    }
};

std::string scratchFolder()
{
    static ScratchCleanup cleanup;
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz-config-XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string folder = made ? std::string(made) + "/" : std::string("/tmp/");
        // "base/../config.cfg" resolves only when base exists.
        mkdir((folder + "base").c_str(), 0700);
        if (made)
            cleanup.folder = folder;
        return folder;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool ready = [] {
        logFileName = scratchFolder() + "fuzz.log";
        ph::FileSystem::instance()->setBasePath(scratchFolder() + "base/");
        return true;
    }();
    (void)ready;
    const std::string path = scratchFolder() + "config.cfg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(bytes, 1, size, file);
    std::fclose(file);

    const ConfigMap config = readConfigMap("../config.cfg");
    if (!config.loaded)
        __builtin_trap();
    for (const auto& entry : config.entries) {
        if (entry.first.find(" = ") != std::string::npos || entry.second.find(" = ") != std::string::npos)
            __builtin_trap();
    }
    const std::string movie = readCurrentScr(path);
    if (movie.find(" = ") != std::string::npos || movie.size() > size)
        __builtin_trap();
    return 0;
}
