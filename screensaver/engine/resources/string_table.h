#pragma once

#include "screensaver/engine/engine_log_link.h"

#include <string>

struct StringTableEntry {
    // Cut to 63 characters.
    char name[64];
    std::string value;
    StringTableEntry* next;
};

// A loaded list of named strings, newest first: a name defined twice is met
// with its later value first. Owns its entries and, when loaded, the engine
// reference the loader took for its messages.
class StringTable {
public:
    StringTable() = default;
    StringTable(StringTable&& other) noexcept;
    StringTable& operator=(StringTable&& other) noexcept;
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
    ~StringTable();

    // Reads name through the file system (relative to its base folder). A
    // missing file gives an empty table; a wrong header gives an empty table
    // and a message; a malformed entry gives a message and keeps the entries
    // before it.
    static StringTable load(const std::string& fileName);

    // Copies both into a new entry at the head.
    void add(const std::string& name, const std::string& value);

    const StringTableEntry* head() const { return head_; }

private:
    void clear();

    StringTableEntry* head_ = nullptr;
    EngineLogLink* engine_ = nullptr;
};
