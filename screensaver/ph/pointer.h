#pragma once

namespace ph {

// Marks a constructor argument whose creator's reference the Pointer takes over.
struct AdoptTag {};
inline constexpr AdoptTag adopt{};

// Counted reference to T (a RefCounter). Copying retains; assignment retains
// the new target before releasing the old, so self-assignment is harmless.
template <typename T>
class Pointer {
public:
    Pointer() = default;
    Pointer(T* target) : target_(target) { retainTarget(); }
    Pointer(T* target, AdoptTag) : target_(target) {}
    Pointer(const Pointer& other) : target_(other.target_) { retainTarget(); }
    template <typename U>
    Pointer(const Pointer<U>& other) : target_(other.get()) { retainTarget(); }
    virtual ~Pointer() { reset(); }

    Pointer& operator=(T* target)
    {
        if (target)
            target->retain();
        if (target_)
            target_->release();
        target_ = target;
        return *this;
    }
    Pointer& operator=(const Pointer& other) { return *this = other.target_; }

    // Takes over the caller's reference to a fresh object (count 1).
    void adopt(T* target)
    {
        if (target_)
            target_->release();
        target_ = target;
    }

    void reset()
    {
        if (target_)
            target_->release();
        target_ = nullptr;
    }

    T* get() const { return target_; }
    T* operator->() const { return target_; }
    T& operator*() const { return *target_; }
    explicit operator bool() const { return target_ != nullptr; }

private:
    void retainTarget()
    {
        if (target_)
            target_->retain();
    }

    T* target_ = nullptr;
};

} // namespace ph
