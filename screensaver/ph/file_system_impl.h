#pragma once

#include "screensaver/ph/file_system.h"
#include "screensaver/ph/zip_pack.h"

#include <memory>

namespace ph {

// The file system with an optional ZIP pack: while a pack is mounted it
// alone answers openRead; exists and openWrite always use the disk.
class FileSystemImpl : public FileSystem {
public:
    FileSystemImpl();
    ~FileSystemImpl();

    IInputStream* openRead(const std::string& name, bool absolute) override;
    // Opens the pack at packName (relative to the base path). With nested,
    // that file is an outer archive holding an entry of the same name,
    // which becomes the pack. Expects no pack to be mounted.
    bool mount(const std::string& packName, const std::string& password, bool nested) override;
    bool isMounted() override;
    void unmount() override;

private:
    std::unique_ptr<ZipPack> pack_;
    std::string password_;
};

} // namespace ph
