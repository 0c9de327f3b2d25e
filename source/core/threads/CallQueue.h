#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vf
{
template <class ListenerClass>
class Listeners;

/** A named queue of bound calls, run one at a time in the order they were appended by
    whichever thread drains the queue. The thread that drained it last is its owning thread.

    Appending never blocks and never waits for a drain: producers push onto a lock-free
    list. Each call lives in a pooled node with room for a small bound call inline, so a
    warmed-up queue neither allocates when small calls are appended nor when they run;
    a larger call keeps its state on the heap. */
class CallQueue
{
public:
    /** Creates an empty queue that belongs to no thread until it is first drained. */
    explicit CallQueue (const juce::String& queueName);

    /** Destroys the calls still queued without running them, then frees the node pool. */
    virtual ~CallQueue();

    /** The name given at construction. */
    const juce::String& getName() const noexcept
    {
        return name;
    }

    /** True when the calling thread is the one that drained this queue last. */
    bool isAssociatedWithCurrentThread() const noexcept;

    /** True while some thread is draining this queue. */
    bool isBeingSynchronized() const noexcept;

    /** Adds count nodes to the pool that appended calls are carried in, so that as many
        calls may wait at once without an append allocating. */
    void reserveNodes (int count);

    /** True once close() has been called. */
    bool isClosed() const noexcept
    {
        return closed.load();
    }

    /** Appends function (arguments...), the arguments copied now; when the calling thread
        owns the queue and no drain is running, drains at once, so earlier calls run first. */
    template <class Function, class... Args>
    void call (Function&& function, Args&&... args)
    {
        queue (std::forward<Function> (function), std::forward<Args> (args)...);
        synchronizeIfOwnedAndIdle();
    }

    /** Appends function (arguments...), the arguments copied now; it runs at the next drain,
        never inline. */
    template <class Function, class... Args>
    void queue (Function&& function, Args&&... args)
    {
        appendCallable ([f = std::forward<Function> (function),
                         boundArgs = std::make_tuple (std::forward<Args> (args)...)]() mutable
                        { std::apply (f, boundArgs); });
    }

protected:
    /** Makes the calling thread the owner and runs every queued call, including calls
        appended meanwhile. Returns false without running anything when called from inside
        a drain of this queue on the same thread (a drain is never re-entered); waits while
        another thread drains. Returns true when at least one call ran. */
    bool synchronize();

    /** Like synchronize(), but runs only the calls queued when it starts: calls appended
        meanwhile wait for the next drain, which their append has already signalled. A
        thread that must also serve other work (the message thread) drains this way, so
        producers that keep appending cannot hold it inside one drain for ever. */
    bool synchronizeQueuedSoFar();

    /** Like synchronize(), but the thread that owned the queue before stays its owner, so
        calls appended later from the draining thread are still posted, not run there. The
        caller must keep the owner from draining meanwhile. */
    bool synchronizeForOwner();

    /** Marks the queue closed; subclasses drain once more after calling it. */
    void markClosed() noexcept
    {
        closed.store (true);
    }

    /** Told after every append, on the appending thread; a queue drained by its own thread
        wakes that thread here. Must neither block nor run calls. */
    virtual void signal() = 0;

private:
    bool drain (bool queuedSoFarOnly);

    template <class ListenerClass>
    friend class Listeners;

    // Room for a bound call inside a node: a member pointer, an object and a few arguments.
    static constexpr size_t inlineCallBytes = 96;

    struct Node
    {
        Node* next = nullptr;
        // Runs the bound call when asked to, then destroys it.
        void (*runAndDestroy) (Node&, bool run) = nullptr;
        alignas (std::max_align_t) unsigned char storage[inlineCallBytes];
    };

    template <class Callable>
    static constexpr bool fitsInline = sizeof (Callable) <= inlineCallBytes
                                       && alignof (Callable) <= alignof (std::max_align_t) && std::is_nothrow_move_constructible_v<Callable>;

    template <class Callable>
    static void runAndDestroyInline (Node& node, bool run)
    {
        auto* callable = std::launder (reinterpret_cast<Callable*> (node.storage));

        if (run)
            (*callable)();

        callable->~Callable();
    }

    template <class Callable>
    static void runAndDestroyOnHeap (Node& node, bool run)
    {
        Callable* callable = nullptr;
        std::memcpy (&callable, node.storage, sizeof (callable));

        if (run)
            (*callable)();

        delete callable;
    }

    template <class Callable>
    void appendCallable (Callable&& callable)
    {
        using Stored = std::decay_t<Callable>;
        Node* node = takeFreeNode();

        if constexpr (fitsInline<Stored>)
        {
            new (node->storage) Stored (std::forward<Callable> (callable));
            node->runAndDestroy = &runAndDestroyInline<Stored>;
        }
        else
        {
            auto* onHeap = new Stored (std::forward<Callable> (callable));
            std::memcpy (node->storage, &onHeap, sizeof (onHeap));
            node->runAndDestroy = &runAndDestroyOnHeap<Stored>;
        }

        push (node);
        signal();
    }

    Node* takeFreeNode();
    void recycle (Node* node) noexcept;
    void push (Node* node) noexcept;
    void synchronizeIfOwnedAndIdle();

    const juce::String name;
    std::atomic<bool> closed{ false };
    // Calls appended and not yet taken by a drain, newest first.
    std::atomic<Node*> pending{ nullptr };
    // Nodes ready for reuse. The drain pushes lock-free; takers pop one at a time under
    // freeListTakeLock, which keeps a node from being popped twice.
    std::atomic<Node*> freeNodes{ nullptr };
    juce::SpinLock freeListTakeLock;
    std::atomic<juce::Thread::ThreadID> owningThread{ nullptr };
    std::atomic<juce::Thread::ThreadID> drainingThread{ nullptr };

    JUCE_DECLARE_NON_COPYABLE (CallQueue)
};

}
