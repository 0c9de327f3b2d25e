#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vf
{
/** The read-write lock of shared values: readers share the lock, a writer takes a
    re-entrant mutex and then waits for the readers inside to leave. A writer that must
    never wait (tryEnterWrite) gets in only when nobody else is inside, and never touches
    the mutex.

    Both locks nest on one thread: a reader may read again even while a writer waits, and
    the writer may also read. A thread that holds only the read lock must not ask for the
    write lock: it would wait for itself to leave. */
class ReadWriteMutex
{
public:
    ReadWriteMutex() = default;

    /** Enters as a reader; waits while a writer is inside or announced. */
    void enterRead() const noexcept;

    /** Leaves the read lock taken by enterRead. */
    void exitRead() const noexcept;

    /** Enters as the writer: takes the re-entrant writer mutex, then waits until every
        reader has left. */
    void enterWrite() const noexcept;

    /** Enters as the writer only when that needs no waiting: false, without having
        changed anything, when another thread holds the writer mutex or readers are inside.
        A thread that must never wait for another (the audio thread) edits through this. */
    bool tryEnterWrite() const noexcept;

    /** Leaves one level of the write lock taken by enterWrite or tryEnterWrite. */
    void exitWrite() const noexcept;

    /** Holds the read lock for the lifetime of the object. */
    class ScopedReadLock
    {
    public:
        /** Enters the read lock of the mutex. */
        explicit ScopedReadLock (const ReadWriteMutex& mutexToLock) noexcept
            : mutex (mutexToLock)
        {
            mutex.enterRead();
        }

        ~ScopedReadLock()
        {
            mutex.exitRead();
        }

    private:
        const ReadWriteMutex& mutex;
        JUCE_DECLARE_NON_COPYABLE (ScopedReadLock)
    };

    /** Holds the write lock for the lifetime of the object. */
    class ScopedWriteLock
    {
    public:
        /** Enters the write lock of the mutex. */
        explicit ScopedWriteLock (const ReadWriteMutex& mutexToLock) noexcept
            : mutex (mutexToLock)
        {
            mutex.enterWrite();
        }

        ~ScopedWriteLock()
        {
            mutex.exitWrite();
        }

    private:
        const ReadWriteMutex& mutex;
        JUCE_DECLARE_NON_COPYABLE (ScopedWriteLock)
    };

private:
    // Writers inside or waiting; a reader backs off while this is non-zero.
    mutable std::atomic<int> writers{ 0 };
    // Readers inside the lock.
    mutable std::atomic<int> readers{ 0 };
    // The thread inside the write lock, so that it may read without waiting for itself; set
    // by compare-and-swap, it is what makes a writer the only one.
    mutable std::atomic<juce::Thread::ThreadID> writingThread{ nullptr };
    // Nesting depth of the write lock, touched only by the writing thread.
    mutable int writeDepth = 0;
    // Whether the writing thread took the writer mutex (enterWrite) or only tried (tryEnterWrite).
    mutable bool holdsWriterMutex = false;
    mutable juce::CriticalSection writerMutex;

    JUCE_DECLARE_NON_COPYABLE (ReadWriteMutex)
};

}
