#pragma once

#include "screensaver/ph/ref_counter.h"

#include <cstddef>
#include <vector>

namespace ph {

// Deferred release for the scope of one framework entry point: an object
// handed in survives until the innermost open pool ends, so a handler can
// drop an element that is still running code. Pools nest as stack objects.
class AutoreleasePool {
public:
    AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    virtual ~AutoreleasePool();

    // Moves the caller's reference into the current pool (no retain). With
    // no pool open the reference is kept rather than dropped on the spot,
    // so the object can never die under the running caller; returns false.
    static bool autorelease(RefCounter* object);

    // The innermost open pool, or null.
    static AutoreleasePool* current();

    std::size_t pendingCount() const { return pooled_.size(); }

private:
    std::vector<RefCounter*> pooled_;
};

} // namespace ph
