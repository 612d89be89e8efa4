#include "screensaver/engine/resources/string_table.h"

#include "screensaver/engine/resources/string_table_parser.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/pointer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

StringTable::StringTable(StringTable&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)), engine_(std::exchange(other.engine_, nullptr))
{
}

StringTable& StringTable::operator=(StringTable&& other) noexcept
{
    if (this != &other) {
        // The old entries and engine reference go first, or overwriting the pointers would leak
        // them. The self-assignment test keeps this from emptying the table being moved.
        clear();
        head_ = std::exchange(other.head_, nullptr);
        engine_ = std::exchange(other.engine_, nullptr);
    }
    return *this;
}

StringTable::~StringTable()
{
    clear();
}

void StringTable::clear()
{
    // Iterative, so a table of any length frees without deep recursion.
    while (head_) {
        StringTableEntry* next = head_->next;
        delete head_;
        head_ = next;
    }
    if (engine_) {
        engine_->release();
        engine_ = nullptr;
    }
}

void StringTable::add(const std::string& name, const std::string& value)
{
    auto* entry = new StringTableEntry{};
    // One byte is kept for the terminator, so a name of 70 characters is stored as its first 63.
    const size_t length = std::min(name.size(), sizeof entry->name - 1);
    std::memcpy(entry->name, name.data(), length);
    entry->name[length] = '\0';
    entry->value = value;
    entry->next = head_;
    head_ = entry;
}

StringTable StringTable::load(const std::string& fileName)
{
    StringTable table;
    table.engine_ = acquireEngineLogLink();
    // No name is no table, not a missing file: the file system would log
    // "file not found" with nothing after it on every start.
    if (fileName.empty())
        return table;

    ph::Pointer<ph::IInputStream> stream(ph::FileSystem::instance()->openRead(fileName, false), ph::adopt);
    if (!stream)
        return table;
    // Read through the stream rather than data(): it works for every stream
    // kind, and a short read shows up as a size mismatch.
    std::vector<char> text(stream->size());
    if (!text.empty() && stream->read(text.data(), static_cast<uint32_t>(text.size())) != text.size())
        text.clear();
    stream.reset();

    const StringTableParse result = parseStringTable(
        text.data(), text.size(), [&table](const std::string& name, const std::string& value) { table.add(name, value); });
    if (result != StringTableParse::Complete && table.engine_)
        table.engine_->writeLog("String table " + fileName + " has incorrect format.");
    return table;
}
