#pragma once

#include "core/threads/ReadWriteMutex.h"

#include <utility>

namespace vf
{
/** A value of type Object guarded by a read-write lock: it is reached only through a
    ReadAccess (shared, const) or a WriteAccess (exclusive), each holding the lock for
    its lifetime. */
template <class Object>
class ConcurrentState
{
public:
    /** Builds the guarded object from the given constructor arguments. */
    template <class... Args>
    explicit ConcurrentState (Args&&... args)
        : object (std::forward<Args> (args)...)
    {
    }

    /** Shared, read-only access to the object under the read lock. */
    class ReadAccess
    {
    public:
        /** Takes the read lock of the state. */
        explicit ReadAccess (const ConcurrentState& stateToRead)
            : state (stateToRead)
            , lock (stateToRead.mutex)
        {
        }

        /** The guarded object. */
        const Object& operator*() const noexcept
        {
            return state.object;
        }

        /** The guarded object. */
        const Object* operator->() const noexcept
        {
            return &state.object;
        }

    private:
        const ConcurrentState& state;
        ReadWriteMutex::ScopedReadLock lock;
        JUCE_DECLARE_NON_COPYABLE (ReadAccess)
    };

    /** Exclusive access to the object under the write lock (re-entrant on one thread). */
    class WriteAccess
    {
    public:
        /** Takes the write lock of the state. */
        explicit WriteAccess (ConcurrentState& stateToWrite)
            : state (stateToWrite)
            , lock (stateToWrite.mutex)
        {
        }

        /** The guarded object. */
        Object& operator*() const noexcept
        {
            return state.object;
        }

        /** The guarded object. */
        Object* operator->() const noexcept
        {
            return &state.object;
        }

    private:
        ConcurrentState& state;
        ReadWriteMutex::ScopedWriteLock lock;
        JUCE_DECLARE_NON_COPYABLE (WriteAccess)
    };

private:
    Object object;
    ReadWriteMutex mutex;

    JUCE_DECLARE_NON_COPYABLE (ConcurrentState)
};

}
