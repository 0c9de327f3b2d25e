#include "core/threads/ReadWriteMutex.h"

namespace vf
{
namespace
{
// Busy-wait rounds a writer spends on departing readers before it starts yielding the processor.
constexpr int spinsBeforeYield = 20;

// Read locks one thread may hold on different mutexes at once and still nest; beyond
// this a further lock is taken untracked and must not be nested.
constexpr int maxTrackedReadLocks = 16;

/** The read locks the current thread holds, so that a nested read does not queue behind
    a waiting writer that in turn waits for this thread's outer read. */
struct HeldReadLock
{
    const ReadWriteMutex* mutex;
    int depth;
};

thread_local HeldReadLock heldReadLocks[maxTrackedReadLocks]{};

HeldReadLock* findHeldReadLock (const ReadWriteMutex* mutex) noexcept
{
    for (auto& held : heldReadLocks)
        if (held.mutex == mutex)
            return &held;

    return nullptr;
}
}

void ReadWriteMutex::enterRead() const noexcept
{
    // The writer itself already has the value to itself.
    if (writingThread.load() == juce::Thread::getCurrentThreadId())
        return;

    if (auto* held = findHeldReadLock (this))
    {
        ++held->depth;
        return;
    }

    for (;;)
    {
        readers.fetch_add (1);

        if (writers.load() == 0)
        {
            if (auto* freeSlot = findHeldReadLock (nullptr))
                *freeSlot = { this, 1 };

            return;
        }

        // A writer is inside or on its way: step back and wait behind its mutex.
        readers.fetch_sub (1);

        {
            const juce::ScopedLock waitForWriter (writerMutex);
        }

        juce::Thread::yield();
    }
}

void ReadWriteMutex::exitRead() const noexcept
{
    if (writingThread.load() == juce::Thread::getCurrentThreadId())
        return;

    if (auto* held = findHeldReadLock (this))
    {
        if (--held->depth > 0)
            return;

        held->mutex = nullptr;
    }

    readers.fetch_sub (1);
}

void ReadWriteMutex::enterWrite() const noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    // Nested inside this thread's own write lock, however it was entered.
    if (writingThread.load() == thisThread)
    {
        writers.fetch_add (1);
        ++writeDepth;
        return;
    }

    // Upgrading a read lock would wait for this thread's own read forever.
    jassert (findHeldReadLock (this) == nullptr);

    // Announcing the writer first keeps new readers out while it waits for the mutex.
    writers.fetch_add (1);
    writerMutex.enter();

    // The writing thread is the token of the write lock; a writer that only tried holds it
    // for one short edit, without the mutex.
    for (int spins = 0;; ++spins)
    {
        juce::Thread::ThreadID nobody = nullptr;

        if (writingThread.compare_exchange_strong (nobody, thisThread))
            break;

        if (spins >= spinsBeforeYield)
            juce::Thread::yield();
    }

    writeDepth = 1;
    holdsWriterMutex = true;

    for (int spins = 0; readers.load() > 0; ++spins)
    {
        if (spins >= spinsBeforeYield)
            juce::Thread::yield();
    }
}

bool ReadWriteMutex::tryEnterWrite() const noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    if (writingThread.load() == thisThread)
    {
        writers.fetch_add (1);
        ++writeDepth;
        return true;
    }

    jassert (findHeldReadLock (this) == nullptr);

    // Announced before the readers are counted, so that a reader arriving now backs off.
    writers.fetch_add (1);
    juce::Thread::ThreadID nobody = nullptr;

    if (! writingThread.compare_exchange_strong (nobody, thisThread))
    {
        writers.fetch_sub (1);
        return false;
    }

    if (readers.load() > 0)
    {
        writingThread.store (nullptr);
        writers.fetch_sub (1);
        return false;
    }

    writeDepth = 1;
    holdsWriterMutex = false;
    return true;
}

void ReadWriteMutex::exitWrite() const noexcept
{
    if (--writeDepth == 0)
    {
        const bool releaseMutex = holdsWriterMutex;
        holdsWriterMutex = false;
        writingThread.store (nullptr);

        if (releaseMutex)
            writerMutex.exit();
    }

    writers.fetch_sub (1);
}

}
