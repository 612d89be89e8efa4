/*
 * Finds resources by name, reads them whole into heap buffers and steps through folder listings. A
 * relative name is tried in the attached packs, newest first, and then on disk; an absolute name
 * goes straight to disk. Packs are attached, compared and dropped by upper-cased full path. Paths
 * are built in the member fullPathBuffer_, so a later call overwrites the path an earlier one
 * returned. The folder listings likewise keep one handle and one record between calls.
 */
#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/bounded_text.h"
#include "screensaver/engine/resources/buffer.h"
#include "screensaver/engine/resources/path.h"
#include "screensaver/engine/resources/zip_pack_lookup.h"

#include <cstring>

const char* QTM_Impl::Resource_FullPath(const char* name)
{
    std::string path;
    if (!composeFullPath(applicationFolder_, name, path))
        return nullptr;
    copyWhole(fullPathBuffer_, path.c_str());
    return fullPathBuffer_;
}

bool QTM_Impl::Resource_AddPack(const char* packFile, const char* password)
{
    // Null is refused before Resource_FullPath sees it, since that would turn null into the
    // application folder itself.
    if (packFile == nullptr || Resource_FullPath(packFile) == nullptr)
        return false;
    std::string path = fullPathBuffer_;
    toUpperAscii(path);
    copyWhole(fullPathBuffer_, path.c_str());
    // Upper case makes the test blind to ASCII case: after "sky.zip", adding "SKY.ZIP" finds the
    // same path and answers false.
    if (packs_.contains(path) || !opensAsZipPack(path))
        return false;
    packs_.addFirst(path, password);
    return true;
}

void QTM_Impl::Resource_DropPack(const char* packFile)
{
    if (packFile == nullptr || Resource_FullPath(packFile) == nullptr)
        return;
    std::string path = fullPathBuffer_;
    toUpperAscii(path);
    packs_.drop(path);
}

void QTM_Impl::Resource_DropAllPacks()
{
    packs_.dropAll();
}

// The caller owns the buffer and gives it back through Resource_Release. The size is written only
// on success, so after a null result it still holds whatever the caller put there.
void* QTM_Impl::Resource_Read(const char* name, uint32_t* size)
{
    if (name == nullptr)
        return nullptr;
    if (!isAbsoluteResourceName(name) && !packs_.empty()) {
        const std::string key = packEntryKey(name);
        for (const ResourcePackList::Pack& pack : packs_.newestFirst()) {
            const ZipPackLookup found = lookUpInZipPack(pack.path, key, !pack.password.empty());
            if (found.outcome == ZipPackLookup::Read) {
                if (size != nullptr)
                    *size = found.size;
                return found.data;
            }
            // An entry that exists but cannot be read ends the search, so an older pack or a disk
            // file of the same name does not silently take its place. A pack that does not open,
            // or lacks the entry, just passes the turn to the next.
            if (found.outcome == ZipPackLookup::Unreadable) {
                fail("Can't load resource: %s", name);
                return nullptr;
            }
        }
    }
    return readFromDisk(name, size);
}

void* QTM_Impl::readFromDisk(const char* name, uint32_t* size)
{
    const char* path = Resource_FullPath(name);
    HANDLE file = path == nullptr ? INVALID_HANDLE_VALUE
                                  : CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail("Can't load resource: %s", name);
        return nullptr;
    }
    LARGE_INTEGER fileSize;
    void* buffer = nullptr;
    bool complete = false;
    if (GetFileSizeEx(file, &fileSize) && fileSize.QuadPart >= 0) {
        const uint64_t total = static_cast<uint64_t>(fileSize.QuadPart);
        buffer = allocateResourceBuffer(total);
        if (buffer != nullptr) {
            // kMaxResourceSize keeps the total within one DWORD read.
            DWORD read = 0;
            // An empty file needs no read and succeeds with its one-byte buffer. A read that
            // delivers fewer bytes than the size asked for counts as failure, so no half-filled
            // buffer gets out.
            complete = total == 0 ||
                       (ReadFile(file, buffer, static_cast<DWORD>(total), &read, nullptr) && read == total);
            if (complete && size != nullptr)
                *size = static_cast<uint32_t>(total);
        }
    }
    CloseHandle(file);
    if (!complete) {
        // The buffer is still null when the size query or the allocation failed, which free
        // accepts.
        freeResourceBuffer(buffer);
        fail("Can't load resource: %s", name);
        return nullptr;
    }
    return buffer;
}

void QTM_Impl::Resource_Release(void* buffer)
{
    freeResourceBuffer(buffer);
}

void QTM_Impl::closeFileSearch()
{
    if (searchHandle_ != INVALID_HANDLE_VALUE)
        FindClose(searchHandle_);
    // Resetting the handle makes a second close harmless and marks that no search is running.
    searchHandle_ = INVALID_HANDLE_VALUE;
}

// One search serves both enumerations: starting either ends the other.
const char* QTM_Impl::findEntry(const char* wildcard, bool folders)
{
    auto wanted = [&] {
        const bool isFolder = (searchRecord_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder != folders)
            return false;
        const char* name = searchRecord_.cFileName;
        return !folders || (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0);
    };

    // A wildcard starts a new search and null continues the running one. The name returned lies in
    // searchRecord_ and lasts until the next search call.
    if (wildcard != nullptr) {
        closeFileSearch();
        const char* path = Resource_FullPath(wildcard);
        if (path == nullptr)
            return nullptr;
        searchHandle_ = FindFirstFileA(path, &searchRecord_);
        if (searchHandle_ == INVALID_HANDLE_VALUE)
            return nullptr;
        // FindFirstFileA has already delivered the first entry, so it is tested here; going
        // straight to the loop would skip it.
        if (wanted())
            return searchRecord_.cFileName;
    } else if (searchHandle_ == INVALID_HANDLE_VALUE) {
        return nullptr;
    }

    while (FindNextFileA(searchHandle_, &searchRecord_)) {
        if (wanted())
            return searchRecord_.cFileName;
    }
    // After the last entry the search is closed, so further calls with null give null until a new
    // wildcard arrives.
    closeFileSearch();
    return nullptr;
}

const char* QTM_Impl::Resource_FindFile(const char* wildcard)
{
    return findEntry(wildcard, false);
}

const char* QTM_Impl::Resource_FindFolder(const char* wildcard)
{
    return findEntry(wildcard, true);
}
