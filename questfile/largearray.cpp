#include "largearray.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace virn {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Below this an array is left to the ordinary allocator.
constexpr size_t kLargeArray = kHugePage;

} // namespace

void* allocateLargeArray(size_t bytes)
{
    if (bytes < kLargeArray)
        return ::operator new(bytes);
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, length);
    if (memory == nullptr)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages to give, the memory works as it is.
    ::madvise(memory, length, MADV_HUGEPAGE);
#endif
    return memory;
}

void freeLargeArray(void* memory, size_t bytes) noexcept
{
    if (bytes < kLargeArray)
        ::operator delete(memory);
    else
        std::free(memory);
}

} // namespace virn
