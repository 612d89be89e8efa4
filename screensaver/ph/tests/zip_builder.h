#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds small ZIP archives in memory for pack tests: stored or deflated
// entries, optionally marked encrypted or with a wrong checksum.
class ZipBuilder {
public:
    enum Method { Stored = 0, Deflated = 8 };

    struct Entry {
        std::string name;
        std::string content;
        Method method = Stored;
        bool markedEncrypted = false;
        bool wrongChecksum = false;
    };

    ZipBuilder& add(const std::string& name, const std::string& content, Method method = Stored);
    ZipBuilder& add(const Entry& entry);
    std::string bytes() const;

private:
    std::vector<Entry> entries_;
};
