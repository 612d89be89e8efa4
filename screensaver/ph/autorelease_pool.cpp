/*
 * Keeps a stack of open pools, the newest on top, and releases a pool's objects when that pool is
 * destroyed.
 */
#include "screensaver/ph/autorelease_pool.h"

#include <algorithm>

namespace ph {
namespace {

std::vector<AutoreleasePool*>& openPools()
{
    // A local static is built on first use, so a pool opened during static initialisation finds it
    // ready.
    static std::vector<AutoreleasePool*> pools;
    return pools;
}

} // namespace

AutoreleasePool::AutoreleasePool()
{
    openPools().push_back(this);
}

AutoreleasePool::~AutoreleasePool()
{
    // Unlink first: objects destroyed below may autorelease others, which
    // then belong to the enclosing pool.
    auto& pools = openPools();
    auto it = std::find(pools.rbegin(), pools.rend(), this);
    if (it != pools.rend())
        pools.erase(std::next(it).base());

    std::vector<RefCounter*> pooled;
    pooled.swap(pooled_);
    for (RefCounter* object : pooled)
        object->release();
}

bool AutoreleasePool::autorelease(RefCounter* object)
{
    AutoreleasePool* pool = current();
    if (!pool || !object)
        return false;
    // Each entry stands for one reference: an object handed in twice is released twice.
    pool->pooled_.push_back(object);
    return true;
}

AutoreleasePool* AutoreleasePool::current()
{
    auto& pools = openPools();
    return pools.empty() ? nullptr : pools.back();
}

} // namespace ph
