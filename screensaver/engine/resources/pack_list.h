#pragma once

#include <list>
#include <string>

// The attached ZIP packs, most recently added first. Paths are kept as the
// upper-cased full paths callers computed, so one pack is attached once.
class ResourcePackList {
public:
    struct Pack {
        std::string path;      // full path, upper case
        std::string password;  // empty when none; at most 63 characters kept
    };

    static constexpr size_t kMaxPassword = 63;

    bool contains(const std::string& path) const;
    void addFirst(const std::string& path, const char* password);
    void drop(const std::string& path);
    void dropAll() { packs_.clear(); }

    bool empty() const { return packs_.empty(); }
    const std::list<Pack>& newestFirst() const { return packs_; }

private:
    std::list<Pack> packs_;
};
