#pragma once

#include <cstdint>
#include <string>

// Looks a resource up in one ZIP pack by its pack entry key (upper case,
// backslashes; see packEntryKey). The pack is opened for this call only.
struct ZipPackLookup {
    enum Outcome {
        PackUnavailable,  // the pack does not open: try the next one
        NotInPack,        // no entry has that name: try the next one
        Read,             // data and size hold the whole entry
        Unreadable,       // the entry exists but cannot be read: the search ends
    };
    Outcome outcome = PackUnavailable;
    void* data = nullptr;  // freeResourceBuffer when done
    uint32_t size = 0;
};

// Entries of a pack with a password are found but never opened.
ZipPackLookup lookUpInZipPack(const std::string& packPath, const std::string& entryKey, bool hasPassword);

// Whether a file opens as a ZIP archive.
bool opensAsZipPack(const std::string& packPath);
