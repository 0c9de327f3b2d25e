// Requests posted to "Audio" while the host runs no blocks (a stopped transport, a processor
// that was never started) are run from the message thread after a while, shut out from
// blocks, and the audio thread keeps the queue.

#include "core/processor/ProcessorTestUtils.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

TEST (IdleRequests, RunOnlyOnceTheHostHasRunNoBlockForTheIdleTime_AndTheAudioThreadKeepsTheQueue)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.render (64);

    auto& processor = *harness.processor;
    processor.setParameter (kLpfResonance, 0.321f);
    const auto drainsBefore = processor.getNumRequestDrains();

    // A block has just run: nothing runs before the idle time has passed.
    EXPECT_FALSE (processor.runRequestsIfIdle (10000));
    EXPECT_NE (processor.getParameter (kLpfResonance), 0.321f);
    EXPECT_EQ (processor.getNumRequestDrains(), drainsBefore);

    juce::Thread::sleep (30);
    EXPECT_TRUE (processor.runRequestsIfIdle (20));
    EXPECT_EQ (processor.getParameter (kLpfResonance), 0.321f);
    EXPECT_EQ (processor.getNumRequestDrains(), drainsBefore + 1);

    // The audio thread stays the queue's owner: a later request from this thread is
    // posted, not run here, and the next block takes it.
    EXPECT_FALSE (processor.audioQueue.isAssociatedWithCurrentThread());
    processor.setParameter (kLpfResonance, 0.654f);
    EXPECT_EQ (processor.getParameter (kLpfResonance), 0.321f);
    harness.render (64);
    EXPECT_EQ (processor.getParameter (kLpfResonance), 0.654f);
}

TEST (IdleRequests, RunForAProcessorThatNeverRanABlock)
{
    ProcessorHarness harness;
    harness.prepare();
    auto& processor = *harness.processor;

    auto state = PluginProcessorState::createState (VelmoraPresetProvider());
    auto presets = state.getChildWithName ("presets");
    presets.removeChild (0, nullptr);
    processor.setState (state);
    EXPECT_EQ (processor.state.getNumPrograms(), 254);

    juce::Thread::sleep (10);
    EXPECT_TRUE (processor.runRequestsIfIdle (5));
    EXPECT_EQ (processor.state.getNumPrograms(), 253);
}

TEST (IdleRequests, ABlockArrivingWhileTheyRun_PlaysSilenceWithoutWaiting)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.render (64);
    auto& processor = *harness.processor;

    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<int> runs{ 0 };
    processor.audioQueue.queue ([&, releaseFuture]
                                {
                                    ++runs;
                                    started.set_value();
                                    releaseFuture.wait(); });

    juce::Thread::sleep (10);
    auto idleRun = std::async (std::launch::async, [&]
                               { return processor.runRequestsIfIdle (5); });
    started.get_future().wait();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    harness.audioThread.run ([&]
                             { processor.processBlock (buffer, midi); });
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    release.set_value();
    EXPECT_TRUE (idleRun.get());
    harness.render (64);
    EXPECT_EQ (runs.load(), 1);
}

TEST (IdleRequests, FinishTheProgramSwitchTheyStart_KeepingTheEditsMadeBeforeIt)
{
    ProcessorHarness harness;
    harness.prepare();
    harness.render (64);
    auto& processor = *harness.processor;
    auto& programChange = processor.state.getProgramChangeManager();

    // An edit of the current program, then a switch to another program and back, as the
    // window asks while the host has stopped.
    processor.state.getParameterObject (kLpfResonance)->setValue (0.321f);
    programChange.setTargetProgram (7);
    juce::Thread::sleep (10);
    ASSERT_TRUE (processor.runRequestsIfIdle (5));

    EXPECT_FALSE (programChange.isFading());
    EXPECT_EQ (processor.state.getCurrentProgramIndex(), 7);

    for (int i = 0; i < processor.state.getNumProgramParameters(); ++i)
        EXPECT_EQ (processor.state.getParameterObject (i)->getValue(), processor.state.getProgramParameterValue (7, i)) << i;

    programChange.setTargetProgram (0);
    EXPECT_TRUE (processor.runRequestsIfIdle (5));
    EXPECT_EQ (processor.state.getCurrentProgramIndex(), 0);
    EXPECT_EQ (processor.state.getParameterObject (kLpfResonance)->getValue(), 0.321f);
}
