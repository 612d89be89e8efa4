/*
 * Serves files straight from disk, passing names through resolve before they reach the C library
 * or a stream class. Packs are refused at this level; FileSystemImpl overrides those methods.
 */
#include "screensaver/ph/file_system.h"

#include "screensaver/ph/file_reader.h"
#include "screensaver/ph/file_writer.h"
#include "screensaver/ph/log_line.h"

#include <cstdio>

namespace ph {

std::string FileSystem::resolve(const std::string& name, bool absolute) const
{
    // No separator is added: base "data/" and name "a.txt" give "data/a.txt".
    return absolute ? name : basePath_ + name;
}

bool FileSystem::exists(const std::string& name, bool absolute)
{
    // Tested by opening for reading, so a file that exists but cannot be read counts as missing.
    std::FILE* file = std::fopen(resolve(name, absolute).c_str(), "r");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

void FileSystem::remove(const std::string& name, bool absolute)
{
    if (exists(name, absolute))
        std::remove(resolve(name, absolute).c_str());
}

IInputStream* FileSystem::openRead(const std::string& name, bool absolute)
{
    auto* reader = new FileReader(resolve(name, absolute));
    if (reader->isOpen())
        return reader;
    if (logEnabled(LogError))
        LogLine(LogError) << "file not found " << name;
    // The new reader has a count of 1, so this destroys it.
    reader->release();
    return nullptr;
}

IOutputStream* FileSystem::openWrite(const std::string& name, bool absolute)
{
    return new FileWriter(resolve(name, absolute));
}

bool FileSystem::mount(const std::string&, const std::string&, bool)
{
    return false;
}

bool FileSystem::isMounted()
{
    return false;
}

void FileSystem::unmount() {}

} // namespace ph
