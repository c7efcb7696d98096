#pragma once

#include <cstddef>

namespace virn {

/// Memory for a large array, `bytes` long, aligned for any room; given back with
/// freeLargeArray and the same length.
void* allocateLargeArray(size_t bytes);
void freeLargeArray(void* memory, size_t bytes) noexcept;

/// Allocates the large arrays of a quest (its rooms, the room graph's exits: tens of megabytes
/// for a large quest) in memory that the system may back with huge pages: filled page by page,
/// each 4 KiB would cost a fault of its own.
template <typename T> struct LargeArrayAllocator
{
    using value_type = T;
    LargeArrayAllocator() = default;
    template <typename U> LargeArrayAllocator(const LargeArrayAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(allocateLargeArray(n * sizeof(T))); }
    void deallocate(T* memory, size_t n) noexcept { freeLargeArray(memory, n * sizeof(T)); }
    template <typename U> bool operator==(const LargeArrayAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace virn
