/*
 * Replaces the global allocation operators so that a test can count the allocations its own thread
 * makes. Every form of new ends in allocate(), which raises a per-thread count while a
 * ScopedAllocationCounter has switched counting on. The throwing forms add the std::bad_alloc on
 * failure, the nothrow forms pass the null on.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Being thread-local, the flag and the count need no lock, and allocations on other threads leave
// them alone.
thread_local bool countingAllocations = false;
thread_local int allocationsCounted = 0;

void* allocate (std::size_t size, std::size_t alignment)
{
    // Counted before the attempt, so a request that fails is included.
    if (countingAllocations)
        ++allocationsCounted;

    // operator new must return a non-null pointer even for 0 bytes, while malloc (0) may return
    // null, which would look like a failure.
    if (size == 0)
        size = 1;

    void* memory = nullptr;

    // malloc already satisfies alignments up to that of max_align_t, including the 0 passed by the
    // plain forms. Larger ones, such as 64, go to posix_memalign, which wants a power of two that
    // is a multiple of the pointer size.
    if (alignment <= alignof (std::max_align_t))
        memory = std::malloc (size);
    else if (posix_memalign (&memory, alignment, size) != 0)
        memory = nullptr;

    return memory;
}

void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    if (void* memory = allocate (size, alignment))
        return memory;

    throw std::bad_alloc();
}
}

namespace VelmoraTest
{

// Counters on one thread share the same flag and count, so a second one started inside the first
// resets the count, and its end stops the counting for both.
ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocationsCounted = 0;
    countingAllocations = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    countingAllocations = false;
}

// Reads the calling thread's count, so call it on the thread that made the counter.
int ScopedAllocationCounter::count() const
{
    return allocationsCounted;
}

}

// Every replaced form allocates with malloc or posix_memalign, so free releases them all.

void* operator new (std::size_t size)
{
    return allocateOrThrow (size, 0);
}

void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size, 0);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow (size, (std::size_t) alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow (size, (std::size_t) alignment);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size, 0);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size, 0);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate (size, (std::size_t) alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate (size, (std::size_t) alignment);
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

// The size is ignored because free needs only the pointer.
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free (memory);
}

// The nothrow forms of delete run when a constructor throws after a nothrow new has obtained the
// memory.
void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free (memory);
}
