#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/ReadWriteMutex.h"

#include <tuple>
#include <utility>

namespace vf
{
/** A list of listeners, each registered together with the call queue it is to be called on.

    Notifications are bound calls posted to each registration's queue; listeners of one
    queue are called in registration order. A notification reaches only the registrations
    that existed when it was posted and that have not been removed by the time it runs.

    Removal may happen on any thread: every registration has its own re-entrant lock,
    held while one of its notifications runs, and remove() takes it after unlinking the
    registration, so once remove() returns no notification of that registration is running
    or will run. A listener may remove itself from inside its own notification. A
    notification must not remove a different listener whose notification may be running
    at the same time on another thread and removing this one (the two would wait for each
    other). */
template <class ListenerClass>
class Listeners
{
public:
    Listeners() = default;

    /** Drops every registration; notifications still queued then do nothing. */
    ~Listeners()
    {
        Registration* registration = nullptr;

        {
            const ReadWriteMutex::ScopedWriteLock lock (mutex);
            registration = first;
            first = last = nullptr;
        }

        while (registration != nullptr)
        {
            Registration* next = registration->next;
            registration->markRemoved();
            registration->decReferenceCount();
            registration = next;
        }
    }

    /** Registers listener to be called on listenerQueue; a listener added twice is called twice. */
    void add (ListenerClass* listener, CallQueue& listenerQueue)
    {
        jassert (listener != nullptr);

        auto* registration = new Registration (listener, listenerQueue);
        registration->incReferenceCount(); // the list's own reference

        const ReadWriteMutex::ScopedWriteLock lock (mutex);
        registration->previous = last;

        if (last != nullptr)
            last->next = registration;
        else
            first = registration;

        last = registration;
    }

    /** Drops the earliest registration of listener, if any; when this returns, none of
        that registration's notifications is running on another thread or will run. */
    void remove (ListenerClass* listener)
    {
        Registration* registration = nullptr;

        {
            const ReadWriteMutex::ScopedWriteLock lock (mutex);

            for (registration = first; registration != nullptr; registration = registration->next)
                if (registration->listener == listener)
                    break;

            if (registration == nullptr)
                return;

            (registration->previous != nullptr ? registration->previous->next : first) = registration->next;
            (registration->next != nullptr ? registration->next->previous : last) = registration->previous;
        }

        registration->markRemoved();
        registration->decReferenceCount();
    }

    /** Posts (listener->*method) (args...) to every registered listener on its queue; it
        never runs inline. */
    template <class Method, class... Args>
    void queue (Method method, Args&&... args)
    {
        const ReadWriteMutex::ScopedReadLock lock (mutex);

        for (Registration* registration = first; registration != nullptr; registration = registration->next)
            post (*registration, method, args...);
    }

    /** Hands (listener->*method) (args...) to every registered listener's queue with that
        queue's call: it runs at once for a queue the calling thread owns and is not draining,
        after the calls already waiting there. */
    template <class Method, class... Args>
    void call (Method method, Args&&... args)
    {
        QueuesToSynchronize queues;

        {
            const ReadWriteMutex::ScopedReadLock lock (mutex);

            for (Registration* registration = first; registration != nullptr; registration = registration->next)
            {
                post (*registration, method, args...);
                queues.add (registration->callQueue);
            }
        }

        // Drained only after the list's lock is released, so the calls may change the list.
        queues.synchronizeOwned();
    }

    /** Posts (listener->*method) (args...) to listener alone, through its latest registration. */
    template <class Method, class... Args>
    void queue1 (ListenerClass* listener, Method method, Args&&... args)
    {
        const ReadWriteMutex::ScopedReadLock lock (mutex);

        if (Registration* registration = findLatest (listener))
            post (*registration, method, args...);
    }

    /** Like queue1, but handed over with the queue's call, as call() does. */
    template <class Method, class... Args>
    void call1 (ListenerClass* listener, Method method, Args&&... args)
    {
        CallQueue* listenerQueue = nullptr;

        {
            const ReadWriteMutex::ScopedReadLock lock (mutex);

            if (Registration* registration = findLatest (listener))
            {
                post (*registration, method, args...);
                listenerQueue = &registration->callQueue;
            }
        }

        if (listenerQueue != nullptr)
            listenerQueue->synchronizeIfOwnedAndIdle();
    }

private:
    /** One registration: shared by the list and by every notification posted to it. */
    struct Registration : public juce::ReferenceCountedObject
    {
        Registration (ListenerClass* l, CallQueue& q)
            : listener (l)
            , callQueue (q)
        {
        }

        void markRemoved()
        {
            const juce::ScopedLock waitForRunningNotification (notificationLock);
            removed = true;
        }

        template <class Method, class Tuple>
        void notify (Method method, Tuple& args)
        {
            const juce::ScopedLock lock (notificationLock);

            if (! removed)
                std::apply ([this, method] (auto&... a)
                            { (listener->*method) (a...); },
                            args);
        }

        ListenerClass* const listener;
        CallQueue& callQueue;
        Registration* previous = nullptr;
        Registration* next = nullptr;
        // Guarded by notificationLock.
        bool removed = false;
        juce::CriticalSection notificationLock;
    };

    // Distinct queues one call() may have to drain; more than this many queues on one
    // list still get their calls, those beyond it just wait for their next drain.
    static constexpr int maxQueuesPerCall = 16;

    struct QueuesToSynchronize
    {
        void add (CallQueue& q)
        {
            for (int i = 0; i < count; ++i)
                if (queues[i] == &q)
                    return;

            jassert (count < maxQueuesPerCall);

            if (count < maxQueuesPerCall)
                queues[count++] = &q;
        }

        void synchronizeOwned()
        {
            for (int i = 0; i < count; ++i)
                queues[i]->synchronizeIfOwnedAndIdle();
        }

        CallQueue* queues[maxQueuesPerCall]{};
        int count = 0;
    };

    template <class Method, class... Args>
    static void post (Registration& registration, Method method, const Args&... args)
    {
        juce::ReferenceCountedObjectPtr<Registration> keepAlive (&registration);

        registration.callQueue.appendCallable ([keepAlive, method, boundArgs = std::make_tuple (args...)]() mutable
                                               { keepAlive->notify (method, boundArgs); });
    }

    Registration* findLatest (ListenerClass* listener) const
    {
        for (Registration* registration = last; registration != nullptr; registration = registration->previous)
            if (registration->listener == listener)
                return registration;

        return nullptr;
    }

    ReadWriteMutex mutex;
    // Registrations in order of registration; each holds one reference for the list.
    Registration* first = nullptr;
    Registration* last = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Listeners)
};

}
