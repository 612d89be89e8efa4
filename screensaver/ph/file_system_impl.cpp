/*
 * Adds ZIP packs to the disk file system: mount opens a pack, openRead then takes entries from it,
 * and unmount sends reads back to the disk. A nested mount unpacks an inner archive into memory
 * first.
 */
#include "screensaver/ph/file_system_impl.h"

#include "screensaver/ph/memory_reader.h"
#include "screensaver/ph/pointer.h"

#include <string>

namespace ph {

FileSystem* FileSystem::instance()
{
    static FileSystemImpl fileSystem;
    return &fileSystem;
}

FileSystemImpl::FileSystemImpl() = default;
FileSystemImpl::~FileSystemImpl() = default;

IInputStream* FileSystemImpl::openRead(const std::string& name, bool absolute)
{
    if (!pack_)
        return FileSystem::openRead(name, absolute);
    // The pack gets name as given: neither absolute nor the base path plays a part here.
    Data<char>* bytes = pack_->readEntry(name, password_);
    if (!bytes)
        return nullptr;
    auto* reader = new MemoryReader(bytes);
    // The reader has retained the bytes, so it is their owner once this reference is dropped.
    bytes->release();
    return reader;
}

bool FileSystemImpl::mount(const std::string& packName, const std::string& password, bool nested)
{
    // Replacing a mounted pack without closing it would leak it.
    unmount();
    password_ = password;
    const std::string path = resolve(packName, false);
    if (!nested) {
        pack_.reset(ZipPack::openFile(path));
        return isMounted();
    }
    std::unique_ptr<ZipPack> outer(ZipPack::openFile(path));
    if (!outer)
        return false;
    // The outer entry is read with the password reversed ("abc" becomes "cba"), while password_
    // keeps the given order for the inner pack's entries.
    const std::string reversedPassword(password.rbegin(), password.rend());
    Pointer<Data<char>> inner(outer->readEntry(packName, reversedPassword), adopt);
    outer.reset();
    if (!inner)
        return false;
    // The pack's memory stream keeps the bytes alive until unmount.
    pack_.reset(ZipPack::openMemory(inner.get()));
    return isMounted();
}

bool FileSystemImpl::isMounted()
{
    return pack_ != nullptr;
}

void FileSystemImpl::unmount()
{
    pack_.reset();
}

} // namespace ph
