#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vf
{
/** Tells a writer when nobody reads a snapshot it has just replaced any more, so that it may
    free it, while readers take no lock: entering and leaving are a few atomic operations
    that never wait for a writer.

    A reader enters, loads the published snapshot pointer, reads it and leaves. A writer
    (one at a time; the caller keeps writers apart) publishes the new pointer first and then
    calls waitForEarlierReaders(): readers come in two generations, and the writer waits
    only for those that entered before its call, never for readers arriving later. A thread
    must not wait for readers while it is reading itself. */
class SnapshotReaders
{
public:
    SnapshotReaders() = default;

    /** Counts the calling thread in as a reader; returns the generation to leave with. */
    int enter() const noexcept
    {
        for (;;)
        {
            const auto generation = currentGeneration.load();
            readersOf[generation & 1].fetch_add (1);

            // A writer that moved on meanwhile may already have stopped waiting for this
            // generation: counted in there, this reader could see a snapshot freed later.
            if (currentGeneration.load() == generation)
                return (int) (generation & 1);

            readersOf[generation & 1].fetch_sub (1);
        }
    }

    /** Counts the reader out again. */
    void leave (int generation) const noexcept
    {
        readersOf[generation].fetch_sub (1);
    }

    /** For the writer, after it published a new snapshot: returns once every reader that
        may still hold an older one has left. */
    void waitForEarlierReaders() const noexcept
    {
        const auto previous = currentGeneration.fetch_add (1);

        while (readersOf[previous & 1].load() != 0)
            juce::Thread::yield();
    }

    /** Reads for the lifetime of the object. */
    class ScopedRead
    {
    public:
        explicit ScopedRead (const SnapshotReaders& readersToJoin) noexcept
            : readers (readersToJoin)
            , generation (readersToJoin.enter())
        {
        }

        ~ScopedRead()
        {
            readers.leave (generation);
        }

    private:
        const SnapshotReaders& readers;
        const int generation;
        JUCE_DECLARE_NON_COPYABLE (ScopedRead)
    };

private:
    mutable std::atomic<unsigned int> currentGeneration{ 0 };
    mutable std::atomic<int> readersOf[2]{};

    JUCE_DECLARE_NON_COPYABLE (SnapshotReaders)
};

}
