#pragma once

#include <cstdint>

namespace ph {

// Intrusive count shared by every long-lived object. Single-threaded by
// design: plain increments, no atomics.
class RefCounter {
public:
    RefCounter() = default;
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;
    virtual ~RefCounter() = default;

    void retain() { ++refCount_; }

    // Destroys the object inside the call that drops the last reference.
    void release()
    {
        if (--refCount_ == 0)
            delete this;
    }

    int32_t refCount() const { return refCount_; }

private:
    // A new object is owned once by whoever made it.
    int32_t refCount_ = 1;
};

} // namespace ph
