/*
 * Checks that readers share the lock while a writer excludes other threads, that one thread may
 * nest its locks, and that a state guarded this way is never seen half written. Scoped guards take
 * and give back the locks; a second thread plays the other side, and atomic flags or events tell
 * the test how far it got.
 */
#include "core/threads/ConcurrentState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// How long a test waits for another thread before calling it stuck.
constexpr int patienceMs = 5000;

// The writer keeps both numbers equal, so a reader that finds them different has seen a write in
// progress.
struct Pair
{
    int first = 0;
    int second = 0;
};
}

TEST (ReadWriteMutex, Readers_ShareTheLock)
{
    vf::ReadWriteMutex mutex;
    juce::WaitableEvent otherReaderInside;

    const vf::ReadWriteMutex::ScopedReadLock mine (mutex);
    std::thread other ([&]
                       {
                           const vf::ReadWriteMutex::ScopedReadLock theirs (mutex);
                           otherReaderInside.signal(); });

    EXPECT_TRUE (otherReaderInside.wait (patienceMs));
    other.join();
}

TEST (ReadWriteMutex, Writer_WaitsForReadersToLeave)
{
    vf::ReadWriteMutex mutex;
    std::atomic<bool> writerInside{ false };
    // Declared outside the block, since joining while the read lock is held would wait for ever.
    std::thread writer;

    {
        const vf::ReadWriteMutex::ScopedReadLock read (mutex);
        writer = std::thread ([&]
                              {
                                  const vf::ReadWriteMutex::ScopedWriteLock write (mutex);
                                  writerInside = true; });
        juce::Thread::sleep (20);
        // The pause gives the writer time to reach the lock; on a slow machine it may not have
        // started yet, and the flag is false then too.
        EXPECT_FALSE (writerInside);
    }

    writer.join();
    EXPECT_TRUE (writerInside);
}

TEST (ReadWriteMutex, SameThread_NestsWritesReadsUnderWriteAndReadsBehindAWaitingWriter)
{
    vf::ReadWriteMutex mutex;

    {
        const vf::ReadWriteMutex::ScopedWriteLock outer (mutex);
        const vf::ReadWriteMutex::ScopedWriteLock inner (mutex);
        const vf::ReadWriteMutex::ScopedReadLock readWhileWriting (mutex);
    }

    // A nested read must not queue behind a writer that waits for the outer read.
    std::atomic<bool> writerDone{ false };
    std::thread writer;

    {
        const vf::ReadWriteMutex::ScopedReadLock outer (mutex);
        writer = std::thread ([&]
                              {
                                  const vf::ReadWriteMutex::ScopedWriteLock write (mutex);
                                  writerDone = true; });
        // Gives the writer time to start waiting; only then does the nested read meet the case
        // under test.
        juce::Thread::sleep (20);
        const vf::ReadWriteMutex::ScopedReadLock nested (mutex);
        EXPECT_FALSE (writerDone);
    }

    writer.join();
    EXPECT_TRUE (writerDone);
}

TEST (ConcurrentState, ReadersNeverSeeAHalfWrittenState)
{
    constexpr int numWrites = 20000;
    vf::ConcurrentState<Pair> state;
    std::atomic<bool> torn{ false };
    std::atomic<bool> writing{ true };

    std::vector<std::thread> readers;

    for (int r = 0; r < 3; ++r)
        readers.emplace_back ([&]
                              {
                                  while (writing)
                                  {
                                      const vf::ConcurrentState<Pair>::ReadAccess read (state);

                                      if (read->first != read->second)
                                          torn = true;
                                  } });

    for (int i = 1; i <= numWrites; ++i)
    {
        const vf::ConcurrentState<Pair>::WriteAccess write (state);
        // Between these two lines the pair differs, say 1 and 0 in the first round, and only the
        // write lock hides that.
        write->first = i;
        write->second = i;
    }

    writing = false;

    for (auto& reader : readers)
        reader.join();

    EXPECT_FALSE (torn);
    EXPECT_EQ (vf::ConcurrentState<Pair>::ReadAccess (state)->second, numWrites);
}

TEST (ReadWriteMutex, TryEnterWrite_FailsAtOnceWhileAnotherThreadHoldsEitherSide)
{
    vf::ReadWriteMutex mutex;

    auto tryFromAnotherThread = [&]
    {
        // The try needs another thread, as the holder itself would get in by nesting. Starting at
        // true makes a false prove that the try failed.
        bool entered = true;
        std::thread other ([&]
                           {
                               entered = mutex.tryEnterWrite();

                               if (entered)
                                   mutex.exitWrite(); });
        other.join();
        return entered;
    };

    {
        const vf::ReadWriteMutex::ScopedReadLock read (mutex);
        EXPECT_FALSE (tryFromAnotherThread()) << "a reader is inside";
    }

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (mutex);
        EXPECT_FALSE (tryFromAnotherThread()) << "a writer is inside";

        // The writer itself nests, and may still read.
        ASSERT_TRUE (mutex.tryEnterWrite());
        const vf::ReadWriteMutex::ScopedReadLock read (mutex);
        // Gives back only the nested level; the guard still holds the outer one.
        mutex.exitWrite();
    }

    // With both guards' blocks ended the lock is free, so the same try succeeds.
    EXPECT_TRUE (tryFromAnotherThread());

    // A failed try leaves nothing behind: readers and writers still get in.
    const vf::ReadWriteMutex::ScopedWriteLock write (mutex);
}
