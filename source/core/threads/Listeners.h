#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/SnapshotReaders.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace vf
{
/** A list of listeners, each registered together with the call queue it is to be called on.

    Notifications are bound calls posted to each registration's queue; listeners of one
    queue are called in registration order. A notification reaches only the registrations
    that existed when it was posted and that have not been removed by the time it runs.

    Posting never waits: the registrations are published as an immutable snapshot that a
    registration or removal replaces with one pointer swap, and readers take no lock (see
    SnapshotReaders). Registering and removing are kept apart by a mutex of their own, which
    only they take, and wait for the readers of the snapshot they replaced before freeing it.

    Removal may happen on any thread: every registration has its own re-entrant lock,
    held while one of its notifications runs, and remove() takes it after unpublishing the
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
        const std::lock_guard<std::mutex> lock (writerMutex);
        auto* registrations = published.exchange (nullptr);
        readers.waitForEarlierReaders();

        if (registrations == nullptr)
            return;

        for (auto* registration : *registrations)
        {
            registration->markRemoved();
            registration->decReferenceCount();
        }

        delete registrations;
    }

    /** Registers listener to be called on listenerQueue; a listener added twice is called twice. */
    void add (ListenerClass* listener, CallQueue& listenerQueue)
    {
        jassert (listener != nullptr);

        auto* registration = new Registration (listener, listenerQueue);
        registration->incReferenceCount(); // the list's own reference

        const std::lock_guard<std::mutex> lock (writerMutex);
        const auto* current = published.load();
        auto* next = current != nullptr ? new Snapshot (*current) : new Snapshot();
        next->push_back (registration);
        replace (next);
    }

    /** Drops the earliest registration of listener, if any; when this returns, none of
        that registration's notifications is running on another thread or will run. */
    void remove (ListenerClass* listener)
    {
        Registration* registration = nullptr;

        {
            const std::lock_guard<std::mutex> lock (writerMutex);
            const auto* current = published.load();

            if (current == nullptr)
                return;

            const auto found = std::find_if (current->begin(), current->end(), [listener] (const Registration* r)
                                             { return r->listener == listener; });

            if (found == current->end())
                return;

            registration = *found;
            auto* next = new Snapshot();
            next->reserve (current->size() - 1);
            std::copy_if (current->begin(), current->end(), std::back_inserter (*next), [registration] (const Registration* r)
                          { return r != registration; });
            replace (next);
        }

        registration->markRemoved();
        registration->decReferenceCount();
    }

    /** Posts (listener->*method) (args...) to every registered listener on its queue; it
        never runs inline. */
    template <class Method, class... Args>
    void queue (Method method, Args&&... args)
    {
        const SnapshotReaders::ScopedRead read (readers);

        if (const auto* registrations = published.load())
            for (auto* registration : *registrations)
                post (*registration, Delivery::change, method, args...);
    }

    /** Hands (listener->*method) (args...) to every registered listener's queue with that
        queue's call: it runs at once for a queue the calling thread owns and is not draining,
        after the calls already waiting there. */
    template <class Method, class... Args>
    void call (Method method, Args&&... args)
    {
        QueuesToSynchronize queues;

        {
            const SnapshotReaders::ScopedRead read (readers);

            if (const auto* registrations = published.load())
            {
                for (auto* registration : *registrations)
                {
                    post (*registration, Delivery::change, method, args...);
                    queues.add (registration->callQueue);
                }
            }
        }

        // Drained only after reading the list, so the calls may change it.
        queues.synchronizeOwned();
    }

    /** Posts (listener->*method) (args...) to listener alone, through its latest registration. */
    template <class Method, class... Args>
    void queue1 (ListenerClass* listener, Method method, Args&&... args)
    {
        const SnapshotReaders::ScopedRead read (readers);

        if (Registration* registration = findLatest (listener))
            post (*registration, Delivery::change, method, args...);
    }

    /** Like queue1, for the first news a new registration gets: it is dropped when, by the
        time it runs, another notification has already reached that registration, since
        that one was posted later than the news was read. The registering thread reads
        what it passes on after add() has returned, so a change it does not see is posted
        to the new registration, and no lock is needed to keep the order. */
    template <class Method, class... Args>
    void queue1Initial (ListenerClass* listener, Method method, Args&&... args)
    {
        const SnapshotReaders::ScopedRead read (readers);

        if (Registration* registration = findLatest (listener))
            post (*registration, Delivery::initial, method, args...);
    }

    /** Posts function (listener) to listener alone, through its latest registration: for
        news that takes more than one call of the listener, posted as one. */
    template <class Function>
    void queue1Call (ListenerClass* listener, Function&& function)
    {
        const SnapshotReaders::ScopedRead read (readers);

        if (Registration* registration = findLatest (listener))
            postCall (*registration, Delivery::change, std::forward<Function> (function));
    }

    /** Like queue1, but handed over with the queue's call, as call() does. */
    template <class Method, class... Args>
    void call1 (ListenerClass* listener, Method method, Args&&... args)
    {
        CallQueue* listenerQueue = nullptr;

        {
            const SnapshotReaders::ScopedRead read (readers);

            if (Registration* registration = findLatest (listener))
            {
                post (*registration, Delivery::change, method, args...);
                listenerQueue = &registration->callQueue;
            }
        }

        if (listenerQueue != nullptr)
            listenerQueue->synchronizeIfOwnedAndIdle();
    }

private:
    /** A change notification, or the first news of a new registration. */
    enum class Delivery
    {
        change,
        initial
    };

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

        template <class Deliver>
        void notify (Delivery delivery, Deliver& deliver)
        {
            const juce::ScopedLock lock (notificationLock);

            if (removed || (delivery == Delivery::initial && delivered))
                return;

            delivered = true;
            deliver (*listener);
        }

        ListenerClass* const listener;
        CallQueue& callQueue;
        // Guarded by notificationLock.
        bool removed = false;
        bool delivered = false;
        juce::CriticalSection notificationLock;
    };

    // The registrations in order of registration, each holding one reference for the list;
    // never changed once published.
    using Snapshot = std::vector<Registration*>;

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
    static void post (Registration& registration, Delivery delivery, Method method, const Args&... args)
    {
        postCall (registration, delivery, [method, boundArgs = std::make_tuple (args...)] (ListenerClass& listener) mutable
                  { std::apply ([&listener, method] (auto&... a)
                                { (listener.*method) (a...); },
                                boundArgs); });
    }

    template <class Deliver>
    static void postCall (Registration& registration, Delivery delivery, Deliver&& deliver)
    {
        juce::ReferenceCountedObjectPtr<Registration> keepAlive (&registration);

        registration.callQueue.appendCallable ([keepAlive, delivery, deliver = std::forward<Deliver> (deliver)]() mutable
                                               { keepAlive->notify (delivery, deliver); });
    }

    /** For a reader of the list. */
    Registration* findLatest (ListenerClass* listener) const
    {
        if (const auto* registrations = published.load())
            for (auto it = registrations->rbegin(); it != registrations->rend(); ++it)
                if ((*it)->listener == listener)
                    return *it;

        return nullptr;
    }

    /** For a writer: publishes next, then frees the snapshot it replaces once nobody reads it. */
    void replace (Snapshot* next)
    {
        auto* previous = published.exchange (next);
        readers.waitForEarlierReaders();
        delete previous;
    }

    std::atomic<Snapshot*> published{ nullptr };
    SnapshotReaders readers;
    std::mutex writerMutex;

    JUCE_DECLARE_NON_COPYABLE (Listeners)
};

}
