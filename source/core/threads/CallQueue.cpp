#include "core/threads/CallQueue.h"

namespace vf
{
CallQueue::CallQueue (const juce::String& queueName)
    : name (queueName)
{
}

CallQueue::~CallQueue()
{
    // Whatever is still queued belongs to objects that may be gone: destroy, never run.
    for (Node* node = pending.exchange (nullptr); node != nullptr;)
    {
        Node* next = node->next;
        node->runAndDestroy (*node, false);
        delete node;
        node = next;
    }

    for (Node* node = freeNodes.exchange (nullptr); node != nullptr;)
    {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

bool CallQueue::isAssociatedWithCurrentThread() const noexcept
{
    return owningThread.load() == juce::Thread::getCurrentThreadId();
}

bool CallQueue::isBeingSynchronized() const noexcept
{
    return drainingThread.load() != nullptr;
}

void CallQueue::reserveNodes (int count)
{
    for (int node = 0; node < count; ++node)
        recycle (new Node());
}

CallQueue::Node* CallQueue::takeFreeNode()
{
    {
        const juce::SpinLock::ScopedLockType takeOne (freeListTakeLock);
        Node* head = freeNodes.load();

        // Only pushes race with this pop, so the head's successor cannot change under it.
        while (head != nullptr && ! freeNodes.compare_exchange_weak (head, head->next))
        {
        }

        if (head != nullptr)
            return head;
    }

    return new Node();
}

void CallQueue::recycle (Node* node) noexcept
{
    Node* head = freeNodes.load();

    do
        node->next = head;
    while (! freeNodes.compare_exchange_weak (head, node));
}

void CallQueue::push (Node* node) noexcept
{
    Node* head = pending.load();

    do
        node->next = head;
    while (! pending.compare_exchange_weak (head, node));
}

bool CallQueue::synchronize()
{
    return drain (false);
}

bool CallQueue::synchronizeQueuedSoFar()
{
    return drain (true);
}

bool CallQueue::drain (bool queuedSoFarOnly)
{
    const auto self = juce::Thread::getCurrentThreadId();

    for (juce::Thread::ThreadID expected = nullptr;
         ! drainingThread.compare_exchange_strong (expected, self);
         expected = nullptr)
    {
        if (expected == self)
            return false;

        juce::Thread::yield();
    }

    owningThread.store (self);

    struct ClearDrainingOnExit
    {
        std::atomic<juce::Thread::ThreadID>& draining;
        ~ClearDrainingOnExit()
        {
            draining.store (nullptr);
        }
    } clearDraining{ drainingThread };

    bool ranAny = false;

    // Take everything appended so far, newest first, and run it oldest first; calls
    // appended while these run are taken by the next round of the same drain (or, when
    // only the calls queued so far are run, by the next drain).
    while (Node* newestFirst = pending.exchange (nullptr))
    {
        Node* oldestFirst = nullptr;

        while (newestFirst != nullptr)
        {
            Node* next = newestFirst->next;
            newestFirst->next = oldestFirst;
            oldestFirst = newestFirst;
            newestFirst = next;
        }

        while (oldestFirst != nullptr)
        {
            Node* node = oldestFirst;
            oldestFirst = node->next;
            node->runAndDestroy (*node, true);
            recycle (node);
            ranAny = true;
        }

        if (queuedSoFarOnly)
            break;
    }

    return ranAny;
}

bool CallQueue::synchronizeForOwner()
{
    const auto owner = owningThread.load();
    const bool ranAny = synchronize();
    owningThread.store (owner);
    return ranAny;
}

void CallQueue::synchronizeIfOwnedAndIdle()
{
    if (isAssociatedWithCurrentThread() && ! isBeingSynchronized())
        synchronize();
}

}
