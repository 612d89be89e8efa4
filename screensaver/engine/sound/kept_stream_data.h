#pragma once

#include <cstdint>
#include <forward_list>

// Resource data of streams the engine loaded itself: the audio library
// plays straight from that memory on its own threads, so each buffer must
// outlive its stream. Newest first.
class KeptStreamData {
public:
    void keep(uint32_t stream, void* data) { entries_.push_front({stream, data}); }

    // The stream's data, no longer kept; null for a stream that has none.
    void* take(uint32_t stream)
    {
        for (auto before = entries_.before_begin(), it = entries_.begin(); it != entries_.end(); before = it++) {
            if (it->stream == stream) {
                void* data = it->data;
                entries_.erase_after(before);
                return data;
            }
        }
        return nullptr;
    }

    template <typename Release>
    void releaseAll(Release release)
    {
        for (const Entry& entry : entries_)
            release(entry.data);
        entries_.clear();
    }

    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        uint32_t stream;
        void* data;
    };
    std::forward_list<Entry> entries_;
};
