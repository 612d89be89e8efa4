#pragma once

#include "screensaver/ph/data.h"

#include <cstdint>
#include <string>

namespace ph {

// A ZIP archive opened for reading, either from a file or from bytes in
// memory. There is no decryption: encrypted entries cannot be read.
class ZipPack {
public:
    // Null when the file is missing or not a ZIP archive.
    static ZipPack* openFile(const std::string& path);
    // Null when the bytes are not a ZIP archive. Retains bytes while open.
    static ZipPack* openMemory(Data<char>* bytes);
    ~ZipPack();
    ZipPack(const ZipPack&) = delete;
    ZipPack& operator=(const ZipPack&) = delete;

    // The entry's whole contents, owned once by the caller, or null. Names
    // match ignoring ASCII case, with "\" read as "/". Fails for an empty,
    // truncated, damaged or encrypted entry, for one whose stated sizes the
    // archive cannot hold, and for any non-empty password.
    Data<char>* readEntry(const std::string& name, const std::string& password);

private:
    ZipPack(void* handle, uint64_t archiveSize) : handle_(handle), archiveSize_(archiveSize) {}
    void* handle_;
    uint64_t archiveSize_;
};

} // namespace ph
