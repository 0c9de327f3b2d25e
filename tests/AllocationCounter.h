#pragma once

// Counts heap allocations made by the calling thread. The test programs replace the global
// operator new (AllocationCounter.cpp) so that every form of new, aligned ones included, is seen.

namespace VelmoraTest
{

/** Counts the allocations of the current thread for its lifetime. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations counted so far. */
    int count() const;
};

}
