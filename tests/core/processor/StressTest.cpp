// A minute of a busy session on three threads at once: the host's audio thread renders (with
// bypassed stretches, notes, controllers and automation of its own), a host thread automates
// every parameter and saves and restores the state, an editor thread makes program and bank
// requests; the test thread is the message thread, where an editor's controls and its copy
// of the state listen and come and go. Meant to run under ThreadSanitizer (-DVELMORA_TSAN=ON)
// as well; VELMORA_STRESS_SECONDS shortens it there.

#include "ProcessorTestUtils.h"

#include "core/state/StateTreeIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VELMORA_SANITIZED 1
// The sanitizers keep their own heap, which the C library's figures do not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#define VELMORA_SANITIZED 0
#include <malloc.h>
#endif

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

namespace
{
constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 128;

// A sanitizer's checks make every block several times slower.
constexpr double kSlowdown = VELMORA_SANITIZED ? 10.0 : 1.0;

// A block this long is a stall whatever else the machine does: the faults this guards
// against took 50 ms to seconds. Blocks over the real-time goal are counted and reported.
constexpr double kStallMilliseconds = 500.0 * kSlowdown;
constexpr double kMostCpuMillisecondsPerBlock = 100.0 * kSlowdown;
constexpr double kGoalMilliseconds = 5.0;

// What the heap may hold more after the second stretch of the run than after the first,
// both measured at rest with the same state restored.
constexpr double kMostHeapGrowthBytes = 4.0 * 1024 * 1024;

double stressSeconds()
{
    if (const char* seconds = std::getenv ("VELMORA_STRESS_SECONDS"))
        return std::max (1.0, std::atof (seconds));

    return 60.0;
}

double heapBytesInUse()
{
#if VELMORA_SANITIZED
    return (double) __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
#endif
}

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

/** Stands in for an editor control: hears its parameter on the message thread. */
struct ControlListener : public ParameterListener
{
    std::atomic<int> heard{ 0 };

    void parameterChanged (int, float) override
    {
        ++heard;
    }
};

/** Stands in for the editor's copy of the state: takes a copy of every state it is told of. */
struct StateFollower : public PluginState::Listener
{
    std::atomic<int> statesCopied{ 0 };

    void currentProgramChanged (int) override {}
    void programChanged (int, juce::ValueTree) override {}
    void programMetadataChanged (int, juce::String, juce::String) override {}

    void stateChanged (juce::ValueTree state) override
    {
        const auto copy = state.createCopy();
        statesCopied += copy.isValid() ? 1 : 0;
    }
};

struct BlockTimes
{
    int blocks = 0;
    int overGoal = 0;
    double worstMilliseconds = 0.0;
    double worstCpuMilliseconds = 0.0;
    bool allFinite = true;
};

/** The three threads of one stretch of the run. */
class Session
{
public:
    explicit Session (ProcessorHarness& harnessToUse)
        : h (harnessToUse)
        , p (*harnessToUse.processor)
    {
    }

    void run (double seconds, BlockTimes& times)
    {
        stop = false;
        std::thread audio ([&]
                           { h.audioThread.run ([&]
                                                { renderUntilStopped (times); }); });
        std::thread host ([&]
                          { automateAndRestoreUntilStopped(); });
        std::thread editor ([&]
                            { requestUntilStopped(); });

        // Stopped by the clock, not by the message thread, which may be busy with a copy.
        std::thread clock ([&]
                           {
                               std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
                               stop = true; });

        serveMessageThreadUntilStopped();

        clock.join();
        audio.join();
        host.join();
        editor.join();
    }

    /** Closes the editor, if open, after the run. */
    void closeEditor()
    {
        if (! listening)
            return;

        for (int index = 0; index < kNumParameters; ++index)
            p.state.getParameterObject (index)->removeListener (&control);

        p.state.removeListener (&follower);
        listening = false;
    }

    juce::MemoryBlock initialState;
    ControlListener control;
    StateFollower follower;

private:
    void renderUntilStopped (BlockTimes& times)
    {
        juce::AudioBuffer<float> stereo (2, kBlockSize), mono (1, kBlockSize);
        juce::Random random (7);
        const auto blockDuration = std::chrono::microseconds ((int) (1.0e6 * kBlockSize / kSampleRate));
        auto due = std::chrono::steady_clock::now();

        while (! stop)
        {
            juce::MidiBuffer midi;
            const int phase = block % 2000;

            if (block % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (36), 0.8f), random.nextInt (kBlockSize));
            if (block % 16 == 9)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + random.nextInt (36)), random.nextInt (kBlockSize));
            if (block % 64 == 17)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            if (block % 3 == 0)
                midi.addEvent (VelmoraTest::controller (1 + random.nextInt (8), random.nextInt (128)), random.nextInt (kBlockSize));
            if (block % 5 == 0)
                midi.addEvent (VelmoraTest::pitchWheel (random.nextInt (16384)), random.nextInt (kBlockSize));

            // Hosts automate on the audio thread too, bypassed or not.
            if (block % 4 == 0)
                for (int k = 0; k < 8; ++k)
                    p.setParameter (random.nextInt (kNumHostParameters), random.nextFloat());

            const bool bypassed = phase >= 1000 && phase < 1200;
            const bool monoBlock = phase == 1500;
            auto& buffer = monoBlock ? mono : stereo;

            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuMilliseconds();

            if (bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);

            const double cpu = threadCpuMilliseconds() - cpuStart;
            const double wall = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < kBlockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        times.allFinite = false;

            ++times.blocks;
            times.overGoal += wall > kGoalMilliseconds ? 1 : 0;
            times.worstMilliseconds = std::max (times.worstMilliseconds, wall);
            times.worstCpuMilliseconds = std::max (times.worstCpuMilliseconds, cpu);
            ++block;

            // At the pace of a host's audio callback; a thread that fell behind starts afresh.
            due += blockDuration;
            const auto now = std::chrono::steady_clock::now();

            if (due > now)
                std::this_thread::sleep_until (due);
            else if (now - due > std::chrono::milliseconds (100))
                due = now;
        }
    }

    void automateAndRestoreUntilStopped()
    {
        juce::Random random (1234);

        for (int round = 0; ! stop; ++round)
        {
            for (int index = 0; index < kNumHostParameters; ++index)
                p.getParameters()[index]->setValue (random.nextFloat());

            for (int k = 0; k < 8; ++k)
                juce::ignoreUnused (p.getParameterText (random.nextInt (kNumHostParameters)));

            juce::MemoryBlock saved;
            p.getStateInformation (saved);

            // A few restores a second: each tells an open editor, which copies the whole state.
            if (round % 60 == 0)
                p.setStateInformation (saved.getData(), (int) saved.getSize());
            else if (round % 60 == 30)
                p.setStateInformation (initialState.getData(), (int) initialState.getSize());

            juce::MemoryBlock program;
            p.getCurrentProgramStateInformation (program);
            p.setCurrentProgramStateInformation (program.getData(), (int) program.getSize());

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    void requestUntilStopped()
    {
        juce::Random random (99);

        for (int round = 0; ! stop; ++round)
        {
            const int numPrograms = p.state.getNumPrograms();
            const int program = random.nextInt (numPrograms);
            // The host may shrink the bank meanwhile: a program gone is no request.
            const auto copied = p.state.copyProgramTree (random.nextInt (numPrograms));

            if (! copied.isValid())
                continue;

            switch (round % 8)
            {
                case 0:
                    p.appendAndSelectProgram (copied);
                    break;
                case 1:
                    p.setProgramMetadata (program, "name", "Stress " + juce::String (round));
                    break;
                case 2:
                    p.setProgramTree (program, copied);
                    break;
                case 3:
                    p.state.getProgramChangeManager().setTargetProgram (program);
                    break;
                case 4:
                    p.learnMidiControl (random.nextInt (kNumParameters), 0.0f, 1.0f);
                    break;
                case 5:
                {
                    juce::ValueTree bank (StateTreeIds::presets);
                    bank.appendChild (copied, nullptr);
                    bank.appendChild (copied.createCopy(), nullptr);
                    p.loadBank (bank, true);
                    break;
                }
                case 6:
                    if (round % 48 == 6)
                        p.setState (p.state.copyState());
                    break;
                default:
                    juce::ignoreUnused (p.state.getProgramMetadata (program, "name"));
                    break;
            }

            // Programs added above go again, so the bank keeps its size.
            if (numPrograms > 260)
                p.audioQueue.call (&VelmoraAudioProcessor::removeProgramInternal, &p, numPrograms - 1, 0);

            // About as fast as a user clicking through the browser with the keyboard.
            std::this_thread::sleep_for (std::chrono::milliseconds (60));
        }
    }

    /** The message thread: "GuiCallQueue" runs, and an editor opens and closes now and then. */
    void serveMessageThreadUntilStopped()
    {
        for (int round = 0; ! stop; ++round)
        {
            const bool editorOpen = round % 40 < 30;

            if (editorOpen != listening)
            {
                for (int index = 0; index < kNumParameters; ++index)
                {
                    if (editorOpen)
                        p.state.getParameterObject (index)->addListener (&control, p.guiQueue);
                    else
                        p.state.getParameterObject (index)->removeListener (&control);
                }

                if (editorOpen)
                    p.state.addListener (&follower, p.guiQueue);
                else
                    p.state.removeListener (&follower);

                listening = editorOpen;
            }

            ProcessorHarness::runMessageLoop (20);
        }
    }

    ProcessorHarness& h;
    VelmoraAudioProcessor& p;
    std::atomic<bool> stop{ false };
    bool listening = false;
    int block = 0;
};

/** Brings the processor to rest with the state it started from and measures the heap. */
double heapAtRest (ProcessorHarness& h, Session& session)
{
    auto& p = *h.processor;
    session.closeEditor();
    p.setStateInformation (session.initialState.getData(), (int) session.initialState.getSize());

    // Long enough for the program switch, the release of notes and every queue to run dry:
    // "Audio" in the blocks, "GuiCallQueue" here, "Worker" (freeing replaced trees) behind.
    for (int round = 0; round < 3; ++round)
    {
        h.renderSamples (8 * 2524, kBlockSize);

        bool messagesDone = false;
        p.guiQueue.queue ([&messagesDone]
                          { messagesDone = true; });

        while (! messagesDone)
            ProcessorHarness::runMessageLoop (20);

        juce::WaitableEvent workerDone;
        p.workerQueue.call ([&workerDone]
                            { workerDone.signal(); });
        workerDone.wait (10000);
    }

    return heapBytesInUse();
}
}

TEST (ProcessorStress, ASessionOnThreeThreadsStaysFiniteNeverStallsAndDoesNotGrow)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    h.prepare (kSampleRate, kBlockSize);
    h.render (kBlockSize);

    Session session (h);
    p.getStateInformation (session.initialState);

    // The first quarter warms every pool up; what the heap holds after it is the baseline.
    const double seconds = stressSeconds();
    BlockTimes times;
    session.run (seconds * 0.25, times);
    const double heapAfterWarmUp = heapAtRest (h, session);
    session.run (seconds * 0.75, times);
    const double heapAtEnd = heapAtRest (h, session);

    const double heapGrowth = heapAtEnd - heapAfterWarmUp;
    std::cout << "[ stress   ] " << times.blocks << " blocks in " << seconds << " s; worst block " << times.worstMilliseconds
              << " ms (" << times.worstCpuMilliseconds << " ms of CPU), " << times.overGoal << " over " << kGoalMilliseconds
              << " ms; heap at rest " << heapAfterWarmUp / 1.0e6 << " MB, then " << heapAtEnd / 1.0e6 << " MB; "
              << session.follower.statesCopied.load() << " states copied for the editor" << std::endl;
    RecordProperty ("worstBlockMicroseconds", (int) (times.worstMilliseconds * 1000.0));
    RecordProperty ("blocksOverGoal", times.overGoal);
    RecordProperty ("heapGrowthBytes", (int) heapGrowth);

    EXPECT_GT (times.blocks, (int) (seconds * 100.0));
    EXPECT_TRUE (times.allFinite);
    EXPECT_LT (times.worstMilliseconds, kStallMilliseconds) << "the audio thread stalled";
    EXPECT_LT (times.worstCpuMilliseconds, kMostCpuMillisecondsPerBlock) << "a block did far more work than any should";
    EXPECT_LT (heapGrowth, kMostHeapGrowthBytes) << "memory grew";
    EXPECT_GT (session.control.heard.load(), 100);
    EXPECT_GT (session.follower.statesCopied.load(), 0);

    // What the state holds afterwards is still a valid state the processor takes back.
    juce::MemoryBlock finalState;
    p.getStateInformation (finalState);
    auto tree = juce::ValueTree::readFromData (finalState.getData(), finalState.getSize());
    EXPECT_TRUE (PluginState::isValidStateTree (tree));
}
