#include "AllocationCounter.h"
#include "ProcessorTestUtils.h"
#include "RequestTestUtils.h"
#include "core/state/StateTreeIds.h"
#include "core/presets/VelmoraPresetProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace Halvorn;
using VelmoraTest::controller;
using VelmoraTest::ProcessorHarness;
using VelmoraTest::ScopedAllocationCounter;
using VelmoraTest::waitForWorker;
using VelmoraTest::withLearntControllers;

namespace
{
constexpr int kBlockSize = 256;
// Long enough for a whole program switch (2,524 samples at 44.1 kHz) and then some.
constexpr int kBlocksPerRound = 24;

/** Turns on every section that has a switch: sync modes, retriggers, phaser, delay, equaliser. */
void turnEverythingOn (VelmoraAudioProcessor& p)
{
    const int switches[] = { kOscRetrigMode, kLfo1SyncMode, kLfo1RetrigMode, kVibraSyncMode, kVibraRetrigMode,
                             kBleepSyncMode, kBleepRetrigMode, kAmpEnvSyncMode, kLpfEnvSyncMode, kHpfEnvSyncMode,
                             kPhaserEnable, kDelayEnable, kDelaySyncMode, kEqEnable };

    for (int index : switches)
        p.setParameter (index, 1.0f);

    p.setParameter (kDrive, 0.8f);
    p.setParameter (kSpread, 0.7f);
    p.setParameter (kHpfDelayMix, 0.6f);
    p.setParameter (kBpfDelayMix, 0.6f);
}

/** One round as a busy session plays it: a program switch, MIDI learn listening, host
    automation and editor gestures posted from this thread, notes and controllers in the
    blocks. Returns the allocations counted inside processBlock only. */
int playRound (ProcessorHarness& h, int round)
{
    auto& p = *h.processor;
    int allocations = 0;

    p.state.getProgramChangeManager().setTargetProgram (round % 2 == 0 ? 4 : 9);
    p.learnMidiControl (kLpfResonance, 0.0f, 1.0f);

    for (int block = 0; block < kBlocksPerRound; ++block)
    {
        turnEverythingOn (p);
        p.setParameter (kLpfCutoffEnvLevel, (float) block / kBlocksPerRound);
        p.setParameter (kMasterLevel, 0.5f + 0.01f * (float) block);
        p.automationManager.beginParameterChangeGesture (&p, kLpfCutoffEnvLevel, false);
        p.automationManager.endParameterChangeGesture (&p, kLpfCutoffEnvLevel);

        juce::MidiBuffer midi;

        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 12, 0.9f), 5);

        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block - 4) % 12), 100);

        // The learn hears one controller event per block, too few to settle it.
        if (block == 3)
            midi.addEvent (controller (21, 64), 7);

        juce::AudioBuffer<float> buffer (2, kBlockSize);
        buffer.clear();

        h.audioThread.run ([&]
                           {
                               ScopedAllocationCounter counter;
                               p.processBlock (buffer, midi);
                               allocations += counter.count(); });
    }

    return allocations;
}

/** Allocations of the audio thread in one empty block. */
int allocationsInOneBlock (ProcessorHarness& h)
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    int allocations = 0;
    h.audioThread.run ([&]
                       {
                           ScopedAllocationCounter counter;
                           h.processor->processBlock (buffer, midi);
                           allocations = counter.count(); });
    return allocations;
}
}

// What the audio thread lets go of goes to "Worker" in nodes of its queue's pool. A new
// processor has the pool filled, so the hand-overs of its first blocks allocate nothing even
// while "Worker" is busy and gives no node back.
TEST (VelmoraAudioProcessor, ANewProcessorsWorkerTakesHandOversFromItsPoolWhileBusy)
{
    ProcessorHarness h;
    auto& p = *h.processor;
    waitForWorker (p);

    juce::WaitableEvent busy, done;
    p.workerQueue.call ([&]
                        { busy.signal();
                          done.wait(); });
    busy.wait();

    int allocations = 0;
    {
        const ScopedAllocationCounter counter;

        for (int handOver = 0; handOver < 16; ++handOver)
            p.workerQueue.call ([] {});

        allocations = counter.count();
    }

    done.signal();
    waitForWorker (p);
    EXPECT_EQ (allocations, 0);
}

TEST (VelmoraAudioProcessor, ProcessBlockAllocatesNothingAfterTheFirstBlocks)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);

    // The first rounds fill the call queues' node pools.
    for (int round = 0; round < 3; ++round)
        playRound (h, round);

    for (int round = 3; round < 6; ++round)
        EXPECT_EQ (playRound (h, round), 0) << "round " << round;

    EXPECT_EQ (h.processor->getMidiProcessor().getLearnParameter(), kLpfResonance);
}

TEST (VelmoraAudioProcessor, AStateReplacedAtTheEditorsRequestIsOnlySwappedInOnTheAudioThread)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);
    auto& p = *h.processor;

    allocationsInOneBlock (h);

    // Banks of other sizes, larger and smaller. The first rounds fill the call queues' pools:
    // the factory bank starts out shared, so only the second lets go of a whole bank of its
    // own, as every later round does.
    for (const int extraPrograms : { 0, 0, 12, -30, 40 })
    {
        auto newState = p.state.copyState();
        auto presets = newState.getChildWithName (StateTreeIds::presets);

        for (int i = 0; i < extraPrograms; ++i)
            presets.appendChild (presets.getChild (i).createCopy(), nullptr);

        for (int i = 0; i < -extraPrograms; ++i)
            presets.removeChild (presets.getNumChildren() - 1, nullptr);

        const int current = 5 + extraPrograms / 10;
        newState.setProperty (StateTreeIds::currentProgramIndex, current, nullptr);
        const auto requested = newState.createCopy();

        // Asked for on this thread, as the editor asks on the message thread.
        p.setState (newState);
        const int allocations = allocationsInOneBlock (h);

        if (extraPrograms != 0)
        {
            EXPECT_EQ (allocations, 0) << extraPrograms << " programs more";
        }

        EXPECT_EQ (p.state.getCurrentProgramIndex(), current);
        EXPECT_TRUE (p.state.copyState().isEquivalentTo (requested));
        h.render (4 * kBlockSize);

        // The state let go of is freed on "Worker"; once it is, the node that carried it
        // is back in the pool for the next swap, however slowly "Worker" ran.
        waitForWorker (p);
    }
}

TEST (VelmoraAudioProcessor, ABankLoadedAtTheEditorsRequestIsNotCopiedOnTheAudioThread)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);
    auto& p = *h.processor;
    h.render (kBlockSize);

    const auto factoryBank = p.state.getBankTree();
    auto smallBank = factoryBank.createCopy();

    while (smallBank.getNumChildren() > 3)
        smallBank.removeChild (3, nullptr);

    // A copy of a bank alone is one allocation or more per node: tens of thousands here.
    // What the audio thread may still allocate is the count of the names the bank uses.
    constexpr int mostAllocations = 100;

    struct Case
    {
        const char* what;
        juce::ValueTree bank;
        bool append;
        int expectedPrograms;
    };

    const Case cases[] = {
        // The first load fills the call queues' pools and counts the names of the state.
        { "replaced by a small bank for the first time", smallBank, false, 3 },
        { "replaced by a small bank", smallBank, false, 3 },
        { "the factory bank appended", factoryBank, true, 3 + 254 },
        { "replaced by the factory bank", factoryBank, false, 254 },
    };

    // The state without its bank and selection, as the reading threads and the audio
    // thread see it: what a bank load must leave as it was.
    auto restOf = [] (const juce::ValueTree& state)
    {
        auto rest = state.createCopy();
        rest.removeChild (rest.getChildWithName (StateTreeIds::presets), nullptr);
        rest.removeProperty (StateTreeIds::currentProgramIndex, nullptr);
        return rest;
    };

    auto restOnTheAudioThread = [&]
    {
        juce::ValueTree rest;
        h.audioThread.run ([&]
                           { rest = restOf (p.state.getState()); });
        return rest;
    };

    const auto rest = restOf (p.state.getState());
    ASSERT_GT (rest.getNumChildren(), 0);

    for (const auto& c : cases)
    {
        const auto requested = c.bank.createCopy();
        p.loadBank (c.bank, c.append);
        EXPECT_TRUE (c.bank.isEquivalentTo (requested)) << c.what << ": the caller's bank stays as it was";

        const int allocations = allocationsInOneBlock (h);

        if (&c != cases)
        {
            EXPECT_LE (allocations, mostAllocations) << c.what;
        }

        EXPECT_EQ (p.state.getNumPrograms(), c.expectedPrograms) << c.what;
        EXPECT_TRUE (p.state.getProgramTree (c.expectedPrograms - 1).isEquivalentTo (requested.getChild (requested.getNumChildren() - 1))) << c.what;
        EXPECT_TRUE (restOf (p.state.getState()).isEquivalentTo (rest)) << c.what;
        EXPECT_TRUE (restOnTheAudioThread().isEquivalentTo (rest)) << c.what;
        EXPECT_EQ (p.state.getState().getChild (0).getType(), StateTreeIds::presets) << c.what;
    }
}

namespace
{

/** program with its "midi" node replaced by midi. */
juce::ValueTree withMidi (juce::ValueTree program, const juce::ValueTree& midi)
{
    program.removeChild (program.getChildWithName (StateTreeIds::midi), nullptr);
    program.addChild (midi.createCopy(), 0, nullptr);
    return program;
}
}

TEST (VelmoraAudioProcessor, EveryEditorRequestIsTakenInWithoutAllocatingOnTheAudioThreadAlsoRightAfterARestore)
{
    ProcessorHarness h;
    h.prepare (44100.0, kBlockSize);
    auto& p = *h.processor;
    h.render (kBlockSize);

    const VelmoraPresetProvider provider;
    juce::MemoryBlock factoryChunk;
    p.getStateInformation (factoryChunk);
    const auto factoryBank = p.state.getBankTree();
    const auto clipboard = withLearntControllers (p.state.copyProgramTree (7));
    const juce::ValueTree noMidi (StateTreeIds::midi, {}, { juce::ValueTree (StateTreeIds::controllers) });
    const int numFactoryPrograms = factoryBank.getNumChildren();

    // Each request as the editor makes it on the message thread, and what it leaves.
    struct Case
    {
        const char* what;
        std::function<void()> ask;
        std::function<bool()> tookEffect;
    };

    auto current = [&p]
    { return p.state.copyProgramTree (p.state.getCurrentProgramIndex()); };
    auto lastProgram = [&p]
    { return p.state.copyProgramTree (p.state.getNumPrograms() - 1); };
    int programsBefore = 0;

    const std::vector<Case> cases = {
        { "New", [&]
          { p.appendAndSelectProgram (PluginProcessorState::createPreset (provider.getDefaultPreset())); },
          [&]
          { return p.state.getNumPrograms() == programsBefore + 1 && lastProgram()[StateTreeIds::name] == "Init"; } },
        { "Paste", [&]
          { p.appendAndSelectProgram (clipboard.createCopy()); },
          [&]
          { return lastProgram().isEquivalentTo (clipboard); } },
        { "paste MIDI", [&]
          { p.setProgramTree (p.state.getCurrentProgramIndex(), withMidi (current(), clipboard.getChildWithName (StateTreeIds::midi))); },
          [&]
          { return current().getChildWithName (StateTreeIds::midi).isEquivalentTo (clipboard.getChildWithName (StateTreeIds::midi)); } },
        { "clear MIDI", [&]
          { p.setProgramTree (p.state.getCurrentProgramIndex(), withMidi (current(), noMidi)); },
          [&]
          { return ! PluginState::hasMidiControls (current()); } },
        { "Remove", [&]
          { p.audioQueue.call (&VelmoraAudioProcessor::removeProgramInternal, &p, 10, 11); },
          [&]
          { return p.state.getNumPrograms() == programsBefore - 1; } },
        { "rename", [&]
          { p.setProgramMetadata (10, "name", "Renamed"); },
          [&]
          { return p.state.getProgramMetadata (10, "name") == "Renamed"; } },
        { "Load presets", [&]
          { p.loadBank (factoryBank, false); },
          [&]
          { return p.state.getNumPrograms() == numFactoryPrograms && p.state.getCurrentProgramIndex() == 0; } },
        { "Import presets", [&]
          { p.loadBank (factoryBank, true); },
          [&]
          { return p.state.getNumPrograms() == programsBefore + numFactoryPrograms && lastProgram().isEquivalentTo (factoryBank.getChild (numFactoryPrograms - 1)); } },
        { "Restore factory presets", [&]
          { p.setState (PluginProcessorState::createState (provider)); },
          [&]
          { return p.state.getNumPrograms() == numFactoryPrograms; } },
    };

    auto settle = [&]
    {
        for (int block = 0; block < kBlocksPerRound; ++block)
            allocationsInOneBlock (h);

        waitForWorker (p);
    };

    // The first pass fills the call queues' pools; then every request comes once after an
    // earlier request and once as the first after the host restored a state.
    for (const auto* pass : { "first", "after another request", "right after a restore" })
    {
        for (const auto& c : cases)
        {
            p.setStateInformation (factoryChunk.getData(), (int) factoryChunk.getSize());
            settle();

            if (pass[0] == 'a')
            {
                cases.front().ask();
                settle();
            }

            programsBefore = p.state.getNumPrograms();
            c.ask();
            const int allocations = allocationsInOneBlock (h);
            EXPECT_TRUE (c.tookEffect()) << c.what << ", " << pass;

            if (pass[0] != 'f')
            {
                EXPECT_EQ (allocations, 0) << c.what << ", " << pass;
            }

            settle();
        }
    }
}
