/*
 * Runs a PluginProcessorState under two threads at once: one edits it for a fixed number of rounds
 * while the test's own thread copies it, checks the copies and now and then restores an earlier
 * chunk. The two share the state directly, and an atomic flag set after the last round ends the
 * copying loop. The chunk is saved before the editing thread starts, so a restore puts back a
 * state from before the edits.
 */
#include "ManualCallQueue.h"
#include "PluginProcessorState.h"
#include "VelmoraPresetProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using Halvorn::PluginProcessorState;
using Halvorn::PluginState;

// Rounds of editing on the "audio" thread; enough to overlap many copies.
constexpr int audioRounds = 400;
constexpr int blockSize = 64;
}

TEST (StateConcurrency, CopiesTakenOnAnotherThreadWhileTheAudioThreadEdits_AreAlwaysWholeStates)
{
    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio ("Audio");
    PluginProcessorState state (provider, audio);
    const auto newProgram = PluginProcessorState::createPreset (provider.getDefaultPreset());

    juce::MemoryOutputStream savedChunk;
    state.copyState().writeToStream (savedChunk);

    std::atomic<bool> audioDone{ false };

    std::thread audioThread ([&]
                             {
        // The fixed seed gives the same sequence of random numbers in each run; how the edits fall
        // between the copies still varies with scheduling.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (7);

        for (int round = 0; round < audioRounds; ++round)
        {
            audio.synchronize();

            for (int i = 0; i < 20; ++i)
                state.getParameterObject (random.nextInt (state.getNumParameters()))->setValue (random.nextFloat());

            // Remainders 6 and 7 take the default, so those rounds change parameters only; 400
            // rounds give each other case 50 turns.
            switch (round % 8)
            {
                case 0: state.getProgramChangeManager().setTargetProgram (random.nextInt (state.getNumPrograms())); break;
                case 1: state.getMidiControl().assign (random.nextInt (131), random.nextInt (121), 0.0f, 1.0f); break;
                case 2: state.addProgramTree (state.getNumPrograms(), newProgram); break;
                case 3: state.removeProgramTree (random.nextInt (state.getNumPrograms()), 0); break;
                case 4: state.setProgramTree (random.nextInt (state.getNumPrograms()), newProgram); break;
                case 5: state.setCurrentProgramIndex (random.nextInt (state.getNumPrograms())); break;
                default: break;
            }

            buffer.clear();
            state.getProgramChangeManager().process (buffer);
        }

        audioDone = true; });

    int copies = 0;

    // The host's thread: take chunks and now and then restore one, as hosts do while playing.
    while (! audioDone)
    {
        const auto copy = state.copyState();
        ASSERT_TRUE (PluginState::isValidStateTree (copy));
        ASSERT_TRUE (PluginState::isValidBankTree (state.getBankTree()));

        if (++copies % 16 == 0)
            state.setStateInformation (savedChunk.getData(), (int) savedChunk.getDataSize());
    }

    audioThread.join();
    // Only after the join may this thread take over the queue, which the editing thread was
    // synchronizing until then.
    audio.synchronize();

    EXPECT_GT (copies, 0);
    EXPECT_TRUE (PluginState::isValidStateTree (state.copyState()));
}
