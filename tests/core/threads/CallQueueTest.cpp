/*
 * Checks how calls posted to three kinds of queue are ordered, which thread runs them and when,
 * and what happens to calls still waiting at the end. A manual queue runs its calls inside
 * synchronize(), which also makes the draining thread the owner; call() runs at once only on that
 * owner outside a drain, while queue() leaves the call for a drain. The GUI queue is drained from
 * the message loop, so its tests pump that loop, and the worker queue is drained by a thread of
 * its own between start() and stop().
 */
#include "core/threads/GuiCallQueue.h"
#include "core/threads/ManualCallQueue.h"
#include "core/threads/ThreadWithCallQueue.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// How long a test pumps the message loop or waits for another thread before giving up.
constexpr int patienceMs = 5000;

/** Runs the message loop in short slices until done() holds or patience runs out. */
template <class Predicate>
bool pumpMessagesUntil (Predicate done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;

    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Asks once more, so a condition met during the last slice counts even when the time is up.
    return done();
}

/** Makes the test thread the owner of a fresh "Audio" queue, as the first block would. */
struct OwnedAudioQueue : public ::testing::Test
{
    OwnedAudioQueue()
    {
        // Without this first drain the queue would have no owner, and call() on the test thread
        // would only queue.
        audio.synchronize();
    }

    vf::ManualCallQueue audio{ "Audio" };
    std::vector<int> ran;
};
}

TEST_F (OwnedAudioQueue, Synchronize_RunsCallsInAppendOrder)
{
    for (int i = 0; i < 5; ++i)
        audio.queue ([this, i]
                     { ran.push_back (i); });

    EXPECT_TRUE (ran.empty());
    EXPECT_TRUE (audio.synchronize());
    EXPECT_EQ (ran, (std::vector<int>{ 0, 1, 2, 3, 4 }));
    // The result tells whether calls ran: true for the drain of five, false here with nothing
    // left.
    EXPECT_FALSE (audio.synchronize());
}

TEST_F (OwnedAudioQueue, CallAppendedDuringDrain_RunsInThatDrainAfterEarlierCalls)
{
    // Starts true, so the false checked below must come from the nested synchronize().
    bool reentered = true;

    audio.queue ([this, &reentered]
                 {
                     ran.push_back (1);
                     // On the owning thread, but a drain is running: appended, not run here.
                     audio.call ([this] { ran.push_back (3); });
                     // A nested drain returns false without running anything; otherwise call 2
                     // would run inside call 1.
                     reentered = audio.synchronize(); });
    audio.queue ([this]
                 { ran.push_back (2); });

    audio.synchronize();

    EXPECT_EQ (ran, (std::vector<int>{ 1, 2, 3 }));
    EXPECT_FALSE (reentered);
}

TEST_F (OwnedAudioQueue, CallOnOwningThreadOutsideDrain_RunsAtOnceAfterWaitingCalls)
{
    audio.queue ([this]
                 { ran.push_back (1); });
    // Running 2 ahead of the waiting 1 would break posting order, so call() drains first and the
    // log reads 1, 2.
    audio.call ([this]
                { ran.push_back (2); });

    EXPECT_EQ (ran, (std::vector<int>{ 1, 2 }));
}

TEST_F (OwnedAudioQueue, CallFromAnotherThread_WaitsForNextSynchronize)
{
    std::thread producer ([this]
                          { audio.call ([this]
                                        { ran.push_back (7); }); });
    // Joining first proves that the call was posted, so an empty log means it waits, not that it
    // is late.
    producer.join();

    EXPECT_TRUE (ran.empty());
    EXPECT_FALSE (audio.isBeingSynchronized());
    audio.synchronize();
    EXPECT_EQ (ran, (std::vector<int>{ 7 }));
}

TEST (ManualCallQueue, BeforeFirstDrain_BelongsToNoThreadAndCallOnlyQueues)
{
    vf::ManualCallQueue audio ("Audio");
    int ran = 0;

    EXPECT_EQ (audio.getName(), "Audio");
    EXPECT_FALSE (audio.isAssociatedWithCurrentThread());
    audio.call ([&ran]
                { ++ran; });
    EXPECT_EQ (ran, 0);

    audio.synchronize();
    EXPECT_EQ (ran, 1);
    EXPECT_TRUE (audio.isAssociatedWithCurrentThread());
}

TEST (ManualCallQueue, OwningThread_IsTheThreadThatDrainedLast)
{
    vf::ManualCallQueue audio ("Audio");
    audio.synchronize();

    std::atomic<bool> ownedInside{ false };
    std::thread audioThread ([&]
                             {
                                 audio.synchronize();
                                 ownedInside = audio.isAssociatedWithCurrentThread(); });
    audioThread.join();

    EXPECT_TRUE (ownedInside);
    EXPECT_FALSE (audio.isAssociatedWithCurrentThread());
}

TEST (ManualCallQueue, Close_DrainsWhatIsQueued)
{
    vf::ManualCallQueue audio ("Audio");
    int ran = 0;
    audio.queue ([&ran]
                 { ++ran; });
    audio.queue ([&ran]
                 { ++ran; });

    audio.close();

    EXPECT_TRUE (audio.isClosed());
    EXPECT_EQ (ran, 2);
}

TEST (ManualCallQueue, LargeBoundCall_IsCopiedAndRunsIntact)
{
    vf::ManualCallQueue audio ("Audio");
    std::array<int, 100> big{};
    big.fill (3);
    int sum = 0;

    audio.queue ([big, &sum]
                 { for (int v : big) sum += v; });
    // Changing the original after posting shows that the queue holds its own copy: 100 values of 3
    // still add up to 300, not 0.
    big.fill (0);
    audio.synchronize();

    EXPECT_EQ (sum, 300);
}

TEST (ManualCallQueue, CallsLeftAfterClose_AreDestroyedUnrunWithTheQueue)
{
    auto argument = std::make_shared<int> (0);
    bool ran = false;

    {
        vf::ManualCallQueue audio ("Audio");
        audio.close();
        audio.queue ([argument, &ran]
                     { ran = true; });
        // One reference here and one inside the waiting call; the count falls back to 1 only when
        // the queue destroys that call.
        EXPECT_EQ (argument.use_count(), 2);
    }

    EXPECT_FALSE (ran);
    EXPECT_EQ (argument.use_count(), 1);
}

TEST (ManualCallQueue, ManyProducersAndConcurrentDrains_KeepEachProducersOrder)
{
    constexpr int numProducers = 4;
    constexpr int callsPerProducer = 5000;

    vf::ManualCallQueue audio ("Audio");
    // Starting at -1 lets call 0 pass the same i - 1 test as the later ones. The plain ints need
    // no lock, as the producers never drain and so the calls run on the audio thread alone.
    std::vector<int> lastSeen (numProducers, -1);
    std::atomic<bool> outOfOrder{ false };
    std::atomic<int> producersDone{ 0 };
    int total = 0;

    std::thread audioThread ([&]
                             {
                                 while (producersDone.load() < numProducers)
                                     audio.synchronize();

                                 // Catches calls posted after the loop's last drain but before the
                                 // last producer reported; without it total could fall short of
                                 // 20000.
                                 audio.synchronize(); });

    std::vector<std::thread> producers;

    for (int p = 0; p < numProducers; ++p)
        producers.emplace_back ([&, p]
                                {
                                    for (int i = 0; i < callsPerProducer; ++i)
                                        audio.call ([&, p, i]
                                                    {
                                                        if (lastSeen[(size_t) p] != i - 1)
                                                            outOfOrder = true;

                                                        lastSeen[(size_t) p] = i;
                                                        ++total;
                                                    });

                                    // Counted only after this producer's last post, so a count of
                                    // 4 means that all calls are in the queue.
                                    ++producersDone; });

    for (auto& producer : producers)
        producer.join();

    audioThread.join();

    EXPECT_FALSE (outOfOrder);
    EXPECT_EQ (total, numProducers * callsPerProducer);
}

TEST (GuiCallQueue, CallFromAnotherThread_RunsOnMessageThread)
{
    vf::GuiCallQueue gui;
    std::atomic<int> ran{ 0 };
    std::atomic<bool> onMessageThread{ false };

    EXPECT_EQ (gui.getName(), "GuiCallQueue");
    EXPECT_TRUE (gui.isAssociatedWithCurrentThread());

    std::thread producer ([&]
                          { gui.call ([&]
                                      {
                                            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                                            ++ran; }); });
    producer.join();

    ASSERT_TRUE (pumpMessagesUntil ([&]
                                    { return ran.load() == 1; }));
    EXPECT_TRUE (onMessageThread);
}

TEST (GuiCallQueue, QueueOnMessageThread_WaitsForTheAsynchronousDrain)
{
    vf::GuiCallQueue gui;
    int ran = 0;

    gui.queue ([&ran]
               { ++ran; });
    EXPECT_EQ (ran, 0);

    EXPECT_TRUE (pumpMessagesUntil ([&]
                                    { return ran == 1; }));
}

TEST (GuiCallQueue, CallsThatKeepQueueingMore_LeaveTheMessageLoopItsTurn)
{
    // Each call queues the next, as notifications arriving faster than the message thread
    // handles them do; other messages must still be delivered between drains.
    vf::GuiCallQueue gui;
    constexpr int chainLength = 1000;
    int ran = 0;
    // -1 marks a message that has not arrived, as 0 is a valid count of calls run before it.
    int ranWhenOtherMessageArrived = -1;

    std::function<void()> next = [&]
    {
        // A message posted while the queue drains.
        if (ran == 0)
            juce::MessageManager::callAsync ([&]
                                             { ranWhenOtherMessageArrived = ran; });

        if (++ran < chainLength)
            gui.queue (next);
    };

    gui.queue (next);

    ASSERT_TRUE (pumpMessagesUntil ([&]
                                    { return ranWhenOtherMessageArrived >= 0 && ran == chainLength; }));
    // A drain that went on until the queue was empty would run all 1000 calls before the other
    // message; it must arrive before the count reaches 100.
    EXPECT_LT (ranWhenOtherMessageArrived, chainLength / 10);
}

TEST (GuiCallQueue, Close_RunsQueuedCallsOnTheClosingThread)
{
    vf::GuiCallQueue gui;
    int ran = 0;
    gui.queue ([&ran]
               { ++ran; });
    gui.queue ([&ran]
               { ++ran; });

    // No message loop runs between posting and closing, so both calls can only have run inside
    // close().
    gui.close();

    EXPECT_EQ (ran, 2);
}

TEST (ThreadWithCallQueue, RunsCallsOnItsOwnNamedThread)
{
    vf::ThreadWithCallQueue worker ("Worker");
    worker.start();

    juce::WaitableEvent done;
    juce::String threadName;
    worker.call ([&]
                 {
                     threadName = juce::Thread::getCurrentThread()->getThreadName();
                     done.signal(); });

    // The event also orders the threads: the name is written before signal() and read after the
    // wait.
    ASSERT_TRUE (done.wait (patienceMs));
    EXPECT_EQ (threadName, "Worker");
    worker.stop();
}

TEST (ThreadWithCallQueue, Stop_RunsCallsStillQueued)
{
    constexpr int numCalls = 50;
    vf::ThreadWithCallQueue worker ("Worker");
    std::atomic<int> ran{ 0 };
    worker.start();

    // Each call sleeps 1 ms, so posting outruns the worker and stop() meets a queue that still
    // holds calls.
    for (int i = 0; i < numCalls; ++i)
        worker.call ([&ran]
                     {
                         juce::Thread::sleep (1);
                         ++ran; });

    worker.stop();

    EXPECT_EQ (ran.load(), numCalls);
}

TEST (ThreadWithCallQueue, StopWithoutStart_RunsCallsOnTheCaller)
{
    vf::ThreadWithCallQueue worker ("Worker");
    int ran = 0;
    worker.call ([&ran]
                 { ++ran; });

    // With no thread ever started, stop() runs the call itself, which is why a plain int is
    // enough.
    worker.stop();

    EXPECT_EQ (ran, 1);
}
