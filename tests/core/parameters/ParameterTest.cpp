/*
 * Drives one Parameter from its owning thread and from other threads, and checks which value it
 * stores and what its listeners hear, in which order. Work posted to a ManualCallQueue waits until
 * some thread calls synchronize(), so the tests decide when each step happens. A set from another
 * thread goes through the audio queue first, while one on the owning thread stores at once.
 * Notifications then reach a listener through the queue it was registered with. The fixture tests
 * run this step by step; the plain tests at the end let real threads overlap.
 */
#include "core/threads/ManualCallQueue.h"
#include "core/parameters/Parameter.h"
#include "core/threads/StallingQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// The index and identifier of the parameter under test; any will do.
constexpr int testIndex = 7;

using VelmoraTest::StallingQueue;
using Log = std::vector<std::pair<int, float>>;

// Keeps the notifications in the order they arrive. The log has no lock, so a test reads it only
// after the thread that delivers to it has been joined, or when that is the test thread itself.
struct RecordingListener : public Halvorn::ParameterListener
{
    void parameterChanged (int index, float value) override
    {
        log.emplace_back (index, value);
    }

    Log log;
};

/** One parameter on an "Audio" queue that the test thread owns, as the audio thread would. */
struct ParameterOnAudio : public ::testing::Test
{
    ParameterOnAudio()
    {
        // Draining here makes the test thread the owner of the queue. Without it, the sets made
        // directly in the tests would not count as sets on the owning thread.
        audio.synchronize();
    }

    // Returns once the sets have been made, but none has been taken in, as nobody has drained the
    // audio queue yet. The join also keeps the values alive: capturing an initializer_list by
    // value copies no elements, and the array behind it lasts only until this call returns.
    void setFromAnotherThread (std::initializer_list<float> values)
    {
        std::thread messageThread ([this, values]
                                   {
                                       for (float v : values)
                                           parameter.setValue (v); });
        messageThread.join();
    }

    // The queues stand before the parameter, so they are built before it and destroyed after it;
    // the parameter is constructed on audio.
    vf::ManualCallQueue audio{ "Audio" };
    vf::ManualCallQueue other{ "Other" };
    Halvorn::Parameter parameter{ "kOscMass", testIndex, audio, 0.5f };
};
}

TEST_F (ParameterOnAudio, TwoSetsFromAnotherThread_StoredAtDrainAndEachNotifiedInOrder)
{
    RecordingListener first, second;
    parameter.addListener (&first, audio);
    parameter.addListener (&second, audio);
    // Registering on the test thread's own queue has already delivered the current 0.5. Clearing
    // leaves only what the sets cause.
    first.log.clear();
    second.log.clear();

    setFromAnotherThread ({ 0.25f, 0.75f });
    EXPECT_EQ (parameter.getValue(), 0.5f);

    audio.synchronize();

    EXPECT_EQ (parameter.getValue(), 0.75f);
    // Both values are expected, although 0.25 is overwritten by 0.75 within the same drain: sets
    // are not merged into the last one.
    const Log expected{ { testIndex, 0.25f }, { testIndex, 0.75f } };
    EXPECT_EQ (first.log, expected);
    EXPECT_EQ (second.log, expected);
}

TEST_F (ParameterOnAudio, SetOnOwningThread_StoresAtOnceAndNotifiesAtNextDrain)
{
    RecordingListener listener;
    parameter.addListener (&listener, audio);
    listener.log.clear();

    parameter.setValue (0.1f);
    EXPECT_EQ (parameter.getValue(), 0.1f);
    EXPECT_TRUE (listener.log.empty());

    // A set made by a call of the drain is heard later in that same drain.
    audio.queue ([this]
                 { parameter.setValue (0.2f); });
    // The queue holds the notification for 0.1 and then the call that sets 0.2. That set posts one
    // more notification while the drain is running, and this single synchronize() must deliver it
    // too.
    audio.synchronize();

    EXPECT_EQ (listener.log, (Log{ { testIndex, 0.1f }, { testIndex, 0.2f } }));
}

TEST_F (ParameterOnAudio, AddListener_FirstValueDirectOnOwnQueueQueuedOnAnother)
{
    RecordingListener onOwnQueue, onOtherQueue, bystander;
    // Shows that the first value goes to the newly added listener alone, not to those already
    // registered.
    parameter.addListener (&bystander, audio);
    bystander.log.clear();

    parameter.addListener (&onOwnQueue, audio);
    parameter.addListener (&onOtherQueue, other);

    EXPECT_EQ (onOwnQueue.log, (Log{ { testIndex, 0.5f } }));
    EXPECT_TRUE (onOtherQueue.log.empty());

    other.synchronize();
    // Nothing is expected from this drain. It flushes out whatever a registration might have
    // posted here, so that the bystander's empty log means something.
    audio.synchronize();

    EXPECT_EQ (onOtherQueue.log, (Log{ { testIndex, 0.5f } }));
    EXPECT_TRUE (bystander.log.empty());
}

TEST_F (ParameterOnAudio, ValuesOutsideTheRange_StoredAndPassedUnchanged)
{
    // The last two need their own checks: -0.0f compares equal to 0.0f, so only signbit tells them
    // apart, and NaN is not equal even to itself.
    const float values[] = { -1.0f, 2.0f, 1.0e9f, -0.0f, std::numeric_limits<float>::quiet_NaN() };

    for (float value : values)
    {
        SCOPED_TRACE (value);
        RecordingListener listener;
        parameter.addListener (&listener, audio);
        listener.log.clear();

        parameter.setValue (value);
        audio.synchronize();

        ASSERT_EQ (listener.log.size(), 1u);

        if (std::isnan (value))
        {
            EXPECT_TRUE (std::isnan (parameter.getValue()));
            EXPECT_TRUE (std::isnan (listener.log[0].second));
        }
        else
        {
            EXPECT_EQ (parameter.getValue(), value);
            EXPECT_EQ (listener.log[0].second, value);
            EXPECT_EQ (std::signbit (listener.log[0].second), std::signbit (value));
        }

        // The listener dies with this pass, while the parameter lives on and is set again in the
        // next one.
        parameter.removeListener (&listener);
    }
}

TEST_F (ParameterOnAudio, ListenerAddedAfterAPostedSet_SeesOldValueThenTheChange)
{
    for (auto* listenerQueue : { &audio, &other })
    {
        SCOPED_TRACE (listenerQueue->getName());
        RecordingListener late;
        const float before = parameter.getValue();
        // The passes go from 0.5 to 0.625 and from 0.625 to 0.75. Steps of 0.125 are exact in
        // binary, so the logs can be compared for equality.
        const float after = before + 0.125f;

        setFromAnotherThread ({ after });
        parameter.addListener (&late, *listenerQueue);
        // Audio has to be drained first: taking in the set is what posts the change to the other
        // queue. The other way round, the second pass would hear only the old value.
        audio.synchronize();
        other.synchronize();

        EXPECT_EQ (late.log, (Log{ { testIndex, before }, { testIndex, after } }));
        parameter.removeListener (&late);
    }
}

TEST_F (ParameterOnAudio, RemovedListener_HearsNothingMore)
{
    RecordingListener listener;
    parameter.addListener (&listener, audio);
    listener.log.clear();

    parameter.setValue (0.3f);
    // The notification for 0.3 is already waiting when the listener goes, and it must be dropped
    // as well.
    parameter.removeListener (&listener);
    audio.synchronize();

    EXPECT_TRUE (listener.log.empty());
}

TEST_F (ParameterOnAudio, ListenerSettingTheParameterFromItsFirstNotification_DoesNotDeadlock)
{
    struct Resetter : public Halvorn::ParameterListener
    {
        void parameterChanged (int, float value) override
        {
            heard.push_back (value);

            // Only the first call sets the value; otherwise each notification would cause the next
            // and the drain would not end.
            if (heard.size() == 1)
                target->setValue (0.0f);
        }

        Halvorn::Parameter* target = nullptr;
        std::vector<float> heard;
    } resetter;

    // Must come before addListener, which calls parameterChanged directly on this queue and so
    // uses target before it returns.
    resetter.target = &parameter;
    parameter.addListener (&resetter, audio);

    EXPECT_EQ (parameter.getValue(), 0.0f);
    audio.synchronize();
    EXPECT_EQ (resetter.heard, (std::vector<float>{ 0.5f, 0.0f }));
}

TEST (Parameter, SetsFromAnotherThreadWhileTheAudioThreadDrains_ArriveInOrder)
{
    constexpr int numSets = 2000;
    vf::ManualCallQueue audio ("Audio");
    Halvorn::Parameter parameter ("kOscMass", testIndex, audio, 0.0f);
    RecordingListener listener;
    std::atomic<bool> setting{ true };

    std::thread audioThread ([&]
                             {
                                 // Takes the queue over for this thread. Sets already posted may
                                 // be stored here, before the listener exists, so its log can
                                 // start above 0 and hold fewer than 2000 changes.
                                 audio.synchronize();
                                 parameter.addListener (&listener, audio);

                                 while (setting)
                                     audio.synchronize();

                                 audio.synchronize();
                                 audio.synchronize(); });

    for (int i = 1; i <= numSets; ++i)
    {
        parameter.setValue ((float) i);
        EXPECT_GE (parameter.getValue(), 0.0f);
    }

    // Cleared after the last set, so the drains that follow the loop find every set already
    // posted.
    setting = false;
    audioThread.join();

    ASSERT_FALSE (listener.log.empty());
    EXPECT_EQ (listener.log.back().second, (float) numSets);

    // The sets rise by one each time, so a strictly rising log rules out both a swapped and a
    // repeated notification.
    for (size_t i = 1; i < listener.log.size(); ++i)
        ASSERT_GT (listener.log[i].second, listener.log[i - 1].second);
}

TEST (Parameter, TheAudioThreadNeverWaitsForARegistrationHeldUpOnAnotherThread)
{
    vf::ManualCallQueue audio ("Audio");
    StallingQueue editor ("Editor");
    Halvorn::Parameter parameter ("kOscMass", testIndex, audio, 0.5f);
    RecordingListener onAudio, control;
    audio.synchronize();
    parameter.addListener (&onAudio, audio);

    // An editor control registers and its thread is held while it posts the first value.
    editor.armed = true;
    std::thread registering ([&]
                             { parameter.addListener (&control, editor); });
    // Goes on only when the registration is really being held; otherwise the audio thread might
    // finish before it and prove nothing.
    ASSERT_TRUE (editor.entered.wait (10000));

    std::atomic<bool> done{ false };
    std::thread audioThread ([&]
                             {
                                 audio.synchronize();

                                 for (int i = 1; i <= 100; ++i)
                                 {
                                     parameter.setValue ((float) i);
                                     audio.synchronize();
                                 }

                                 done = true; });

    // Generous: a set that does not wait takes microseconds, one that waits never ends.
    for (int waited = 0; waited < 2000 && ! done; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // An EXPECT rather than an ASSERT, so that after a failure the held thread is still released
    // and both threads are joined.
    EXPECT_TRUE (done) << "the audio thread waited for the registration";

    editor.released.signal();
    registering.join();
    audioThread.join();
    editor.synchronize();

    // The control ends on the latest value, whatever order its notifications were posted in.
    ASSERT_FALSE (control.log.empty());
    EXPECT_EQ (control.log.back().second, 100.0f);
    EXPECT_EQ (onAudio.log.back().second, 100.0f);
    parameter.removeListener (&control);
    parameter.removeListener (&onAudio);
}

TEST (Parameter, ListenersRegisteredWhileTheAudioThreadSets_AlwaysEndOnTheLatestValue)
{
    constexpr int rounds = 200;
    constexpr int setsPerRound = 2000;
    vf::ManualCallQueue audio ("Audio");
    Halvorn::Parameter parameter ("kOscMass", testIndex, audio, 0.0f);
    // Keeps rising across the rounds, so a value left from an earlier round cannot pass for the
    // latest. It ends at 200 * 2000 = 400000, which a float still holds exactly. The test thread
    // reads it only after the join.
    int lastSet = 0;

    for (int round = 0; round < rounds; ++round)
    {
        vf::ManualCallQueue editor ("Editor");
        RecordingListener control;
        std::atomic<bool> setting{ false };

        // The audio thread sets a run of values; a control registers in the middle of it.
        std::thread audioThread ([&]
                                 {
                                     // Each round has a new audio thread, which must take the
                                     // queue over before its sets can store at once.
                                     audio.synchronize();
                                     setting = true;

                                     for (int i = 0; i < setsPerRound; ++i)
                                         parameter.setValue ((float) ++lastSet); });

        while (! setting)
            std::this_thread::yield();

        parameter.addListener (&control, editor);
        // Joined before the editor queue is drained, so that the notification of the last set is
        // already posted there.
        audioThread.join();
        editor.synchronize();

        ASSERT_FALSE (control.log.empty());
        EXPECT_EQ (control.log.back().second, (float) lastSet) << "round " << round;
        parameter.removeListener (&control);
    }
}
