/*
 * Checks that a notification posted to a list reaches the listeners registered at that moment,
 * each through the queue it was registered with. queue() leaves delivery to that queue's next
 * drain, call() may deliver at once on the owning thread, and queue1() and queue1Initial() address
 * a single listener. The registration is looked at again when the notification runs, so a removal
 * in between, or the end of the list itself, silences it. Removal also waits for a notification
 * running on another thread.
 */
#include "core/threads/GuiCallQueue.h"
#include "core/threads/Listeners.h"
#include "core/threads/ManualCallQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// How long a test waits for another thread or the message loop before giving up.
constexpr int patienceMs = 5000;

struct Listener
{
    virtual ~Listener() = default;
    virtual void changed (int value) = 0;
};

/** Appends (id, value) to a shared log so that order across listeners shows. */
struct LoggingListener : public Listener
{
    LoggingListener (int listenerId, std::vector<std::pair<int, int>>& sharedLog)
        : id (listenerId)
        , log (sharedLog)
    {
    }

    void changed (int value) override
    {
        log.emplace_back (id, value);
    }

    int id;
    std::vector<std::pair<int, int>>& log;
};

/** An "Audio" queue owned by the test thread and a list with three listeners on it. */
struct ListenersOnAudio : public ::testing::Test
{
    ListenersOnAudio()
    {
        audio.synchronize();
    }

    using Log = std::vector<std::pair<int, int>>;

    vf::ManualCallQueue audio{ "Audio" };
    Log log;
    LoggingListener a{ 1, log }, b{ 2, log }, c{ 3, log };
    // Declared last and so destroyed first, while the listeners and the queue it refers to still
    // exist.
    vf::Listeners<Listener> listeners;
};
}

TEST_F (ListenersOnAudio, Queue_ReachesListenersInRegistrationOrderAtNextDrainOnly)
{
    // Registered as 2, 1, 3, so the expected log can't be explained by sorting on id.
    listeners.add (&b, audio);
    listeners.add (&a, audio);
    listeners.add (&c, audio);

    listeners.queue (&Listener::changed, 5);
    EXPECT_TRUE (log.empty()); // on the owning thread, outside a drain: still never inline

    audio.synchronize();
    EXPECT_EQ (log, (Log{ { 2, 5 }, { 1, 5 }, { 3, 5 } }));
}

TEST_F (ListenersOnAudio, Call_RunsAtOnceOnOwnedIdleQueueAfterWaitingCalls)
{
    listeners.add (&a, audio);
    listeners.add (&b, audio);
    // The (0, 0) entry stands for a call already waiting; it must come out before the
    // notifications.
    audio.queue ([this]
                 { log.emplace_back (0, 0); });

    listeners.call (&Listener::changed, 9);

    EXPECT_EQ (log, (Log{ { 0, 0 }, { 1, 9 }, { 2, 9 } }));
}

// A listener hears a post only if it is registered both when the post is made and when the drain
// runs: a, removed in between, misses it, and so does c, added in between.
TEST_F (ListenersOnAudio, DeliveryFollowsRegistrationsAtPostAndRunTime)
{
    struct Case
    {
        const char* what;
        bool removeABeforeDrain;
        bool addCAfterPost;
        Log expected;
    };

    const Case cases[] = {
        { "both registered", false, false, { { 1, 4 }, { 2, 4 } } },
        { "a removed before the drain", true, false, { { 2, 4 } } },
        { "c added after the post", false, true, { { 1, 4 }, { 2, 4 } } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        vf::Listeners<Listener> list;
        log.clear();
        list.add (&a, audio);
        list.add (&b, audio);

        list.queue (&Listener::changed, 4);

        if (test.removeABeforeDrain)
            list.remove (&a);

        if (test.addCAfterPost)
            list.add (&c, audio);

        audio.synchronize();
        EXPECT_EQ (log, test.expected);
    }
}

TEST_F (ListenersOnAudio, Remove_DropsOneRegistrationOfAListenerAddedTwice)
{
    listeners.add (&a, audio);
    listeners.add (&a, audio);
    listeners.remove (&a);

    listeners.queue (&Listener::changed, 1);
    audio.synchronize();

    // Two registrations would log (1, 1) twice; one is left, so it shows once.
    EXPECT_EQ (log, (Log{ { 1, 1 } }));
}

TEST_F (ListenersOnAudio, Queue1_ReachesThatListenerAlone)
{
    listeners.add (&a, audio);
    listeners.add (&b, audio);

    listeners.queue1 (&b, &Listener::changed, 6);
    listeners.queue1 (&c, &Listener::changed, 7); // not registered: nothing
    EXPECT_TRUE (log.empty());

    audio.synchronize();
    EXPECT_EQ (log, (Log{ { 2, 6 } }));
}

TEST_F (ListenersOnAudio, Queue1Initial_DroppedWhenNewerNewsReachedTheRegistrationFirst)
{
    vf::ManualCallQueue other ("Other");
    listeners.add (&a, other);
    listeners.add (&b, other);

    // a's first news arrives before any change: heard. b's is overtaken by a change that
    // was posted first to its queue: dropped.
    listeners.queue1Initial (&a, &Listener::changed, 10);
    listeners.queue1 (&b, &Listener::changed, 21);
    listeners.queue1Initial (&b, &Listener::changed, 20);
    listeners.queue (&Listener::changed, 30);
    other.synchronize();

    // Notifications run in posting order, 10, 21, 20 and 30, and only 20 is dropped: b had already
    // heard 21 when it came up.
    EXPECT_EQ (log, (Log{ { 1, 10 }, { 2, 21 }, { 1, 30 }, { 2, 30 } }));
}

TEST (Listeners, PostingWhileOtherThreadsRegisterAndRemove_ReachesExactlyTheRegisteredListeners)
{
    // Every registration made before a post and removed after it hears that post once; the
    // list changes under the poster all the while.
    constexpr int rounds = 2000;
    vf::ManualCallQueue audio ("Audio");
    vf::Listeners<Listener> listeners;

    struct Counter : public Listener
    {
        void changed (int) override
        {
            ++heard;
        }

        std::atomic<int> heard{ 0 };
    } steady, churning;

    // Registered before the first post and removed after the last drain, so it must hear each of
    // the 2000 posts.
    listeners.add (&steady, audio);
    std::atomic<bool> posting{ true };

    std::thread registrar ([&]
                           {
                               while (posting)
                               {
                                   listeners.add (&churning, audio);
                                   listeners.remove (&churning);
                               } });

    for (int i = 0; i < rounds; ++i)
    {
        listeners.queue (&Listener::changed, i);
        audio.synchronize();
    }

    // Ends the registrar first, so that no registration changes during the last drain and the
    // counts are final when read.
    posting = false;
    registrar.join();
    audio.synchronize();
    listeners.remove (&steady);

    EXPECT_EQ (steady.heard.load(), rounds);
    // How often this one is registered at a post depends on timing, so only the upper bound holds:
    // one registration at a time, heard at most once per post.
    EXPECT_LE (churning.heard.load(), rounds);
}

TEST_F (ListenersOnAudio, DestroyedList_LeavesQueuedNotificationsHarmless)
{
    {
        vf::Listeners<Listener> list;
        list.add (&a, audio);
        list.queue (&Listener::changed, 1);
    }

    // The queue outlives the list, and the waiting notification comes up in this drain without
    // reaching a.
    audio.synchronize();
    EXPECT_TRUE (log.empty());
}

TEST_F (ListenersOnAudio, ListenerRemovingItselfInsideItsNotification_DoesNotDeadlock)
{
    struct SelfRemover : public Listener
    {
        void changed (int) override
        {
            ++calls;
            // Removal waits for a running notification, and here that is the caller's own; waiting
            // for it would never end.
            list->remove (this);
        }

        vf::Listeners<Listener>* list = nullptr;
        int calls = 0;
    } remover;

    remover.list = &listeners;
    listeners.add (&remover, audio);
    listeners.queue (&Listener::changed, 1);
    listeners.queue (&Listener::changed, 2);

    audio.synchronize();
    // The second notification was already queued, but finds no registration when it runs, hence 1
    // and not 2.
    EXPECT_EQ (remover.calls, 1);
}

TEST (Listeners, RemoveOnAnotherThread_WaitsForTheRunningNotification)
{
    struct SlowListener : public Listener
    {
        void changed (int) override
        {
            entered.signal();
            juce::Thread::sleep (50);
            // Set last, so a removal that returned during the sleep would still find it false.
            finished = true;
        }

        juce::WaitableEvent entered;
        std::atomic<bool> finished{ false };
    } slow;

    vf::ManualCallQueue audio ("Audio");
    vf::Listeners<Listener> listeners;
    listeners.add (&slow, audio);
    listeners.queue (&Listener::changed, 1);

    std::thread audioThread ([&audio]
                             { audio.synchronize(); });
    // Removing before the notification has begun would just cancel it and leave finished false.
    ASSERT_TRUE (slow.entered.wait (patienceMs));

    listeners.remove (&slow);
    EXPECT_TRUE (slow.finished);
    audioThread.join();
}

TEST (Listeners, ListenersOnDifferentQueues_AreCalledOnTheirOwnThreads)
{
    struct ThreadRecorder : public Listener
    {
        void changed (int) override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++calls;
        }

        std::atomic<bool> onMessageThread{ false };
        std::atomic<int> calls{ 0 };
    } onAudio, onGui;

    vf::ManualCallQueue audio ("Audio");
    vf::GuiCallQueue gui;
    vf::Listeners<Listener> listeners;
    listeners.add (&onAudio, audio);
    listeners.add (&onGui, gui);

    std::thread audioThread ([&]
                             {
                                 // This drain makes the thread the audio queue's owner, so the
                                 // following call() reaches onAudio at once; onGui has to wait for
                                 // the message loop.
                                 audio.synchronize();
                                 listeners.call (&Listener::changed, 3); });
    audioThread.join();

    EXPECT_EQ (onAudio.calls.load(), 1);
    EXPECT_FALSE (onAudio.onMessageThread);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;

    while (onGui.calls.load() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (onGui.calls.load(), 1);
    EXPECT_TRUE (onGui.onMessageThread);
}
