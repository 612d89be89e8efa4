#include "screensaver/engine/resources/pack_list.h"

bool ResourcePackList::contains(const std::string& path) const
{
    for (const Pack& pack : packs_)
        if (pack.path == path)
            return true;
    return false;
}

void ResourcePackList::addFirst(const std::string& path, const char* password)
{
    // Only whether a password exists matters (such entries are never
    // opened), so a long one is cut rather than refused.
    std::string kept = password != nullptr ? password : "";
    if (kept.size() > kMaxPassword)
        kept.resize(kMaxPassword);
    packs_.push_front(Pack{path, kept});
}

void ResourcePackList::drop(const std::string& path)
{
    for (auto it = packs_.begin(); it != packs_.end(); ++it) {
        if (it->path == path) {
            packs_.erase(it);
            return;
        }
    }
}
