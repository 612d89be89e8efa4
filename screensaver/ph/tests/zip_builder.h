#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds small ZIP archives in memory for pack tests: stored or deflated
// entries, optionally marked encrypted, with a wrong checksum or claiming
// another size than their content has.
class ZipBuilder {
public:
    enum Method { Stored = 0, Deflated = 8 };

    struct Entry {
        std::string name;
        std::string content;
        Method method = Stored;
        bool markedEncrypted = false;
        bool wrongChecksum = false;
        // The uncompressed size the headers state (and the compressed size
        // too for a stored entry) when not the content's; from 4 GiB on it
        // goes into zip64 fields.
        std::optional<uint64_t> claimedSize;
        bool zip64 = false;  // sizes in zip64 fields even when they fit 32 bits
    };

    ZipBuilder& add(const std::string& name, const std::string& content, Method method = Stored);
    ZipBuilder& add(const Entry& entry);
    std::string bytes() const;

private:
    std::vector<Entry> entries_;
};
