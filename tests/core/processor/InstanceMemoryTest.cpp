#include "AllocationCounter.h"
#include "ProcessorTestUtils.h"
#include "RequestTestUtils.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <thread>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;
using VelmoraTest::ScopedAllocationCounter;
using VelmoraTest::waitForWorker;

namespace
{
constexpr int kBlockSize = 512;

/** Page faults the calling thread has taken so far. */
long pageFaultsOfThisThread()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/** Page faults of the audio thread in the first numBlocks blocks after prepareToPlay, with
    the delays, the spread and a held note, so that every delay line is read and written. */
long pageFaultsOfFirstBlocks (ProcessorHarness& h, double rate, int numBlocks)
{
    auto& p = *h.processor;
    h.prepare (rate, kBlockSize);

    for (int index : { kDelayEnable, kHpfDelayMix, kBpfDelayMix, kSpread })
        p.setParameter (index, 1.0f);

    long faults = 0;

    h.audioThread.run ([&]
                       {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer noteOn, none;
        noteOn.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 0);

        const long before = pageFaultsOfThisThread();

        for (int block = 0; block < numBlocks; ++block)
            p.processBlock (buffer, block == 0 ? noteOn : none);

        faults = pageFaultsOfThisThread() - before; });

    return faults;
}
}

// A new instance's delay lines (tens of megabytes at high rates) are touched where they are
// allocated, so its first blocks cost what any block costs instead of faulting in the lines
// page by page on the audio thread.
TEST (VelmoraAudioProcessor, FirstBlocksAfterPreparingTakeNoPageFaults)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer gives every thread memory of its own that fills as the thread runs:
    // the audio thread's page faults are then the sanitizer's, not the instance's.
    GTEST_SKIP() << "page faults are not the instance's in a ThreadSanitizer build";
#endif

    // The first instance brings the code and the call queues' pools in; the one measured
    // after it finds only its own memory new.
    ProcessorHarness warmUp;
    pageFaultsOfFirstBlocks (warmUp, 48000.0, 16);

    // At 44.1 kHz the lines made with the voice are kept, at higher rates new ones replace them.
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        ProcessorHarness h;
        // 64 blocks pass the spread delays' clearing of their whole lines at either rate.
        EXPECT_LT (pageFaultsOfFirstBlocks (h, rate, 64), 16) << rate << " Hz";
    }
}

// The factory programs are shared by every instance until one edits them; the first edit of
// each program gives the instance a copy of its own, made ahead, so the audio thread that
// makes the edit allocates nothing for it.
TEST (VelmoraAudioProcessor, EditingFactoryProgramsForTheFirstTimeAllocatesNothingOnTheAudioThread)
{
    constexpr int kSmallBlock = 256;
    ProcessorHarness h;
    h.prepare (44100.0, kSmallBlock);
    auto& p = *h.processor;

    auto allocationsInOneBlock = [&]
    {
        juce::AudioBuffer<float> buffer (2, kSmallBlock);
        juce::MidiBuffer midi;
        int allocations = 0;
        h.audioThread.run ([&]
                           {
            const ScopedAllocationCounter counter;
            p.processBlock (buffer, midi);
            allocations = counter.count(); });
        return allocations;
    };

    // The copies used up are made again on "Worker".

    // The first blocks and a first edit fill the call queues' pools.
    for (int block = 0; block < 16; ++block)
        allocationsInOneBlock();

    p.setParameter (kLpfCutoffEnvLevel, 0.01f);
    allocationsInOneBlock();
    waitForWorker (p);

    for (const int program : { 10, 11, 12, 13 })
    {
        p.state.getProgramChangeManager().setTargetProgram (program);

        // The whole switch: 2,524 samples at 44.1 kHz.
        for (int block = 0; block < 12; ++block)
            allocationsInOneBlock();

        ASSERT_EQ (p.state.getCurrentProgramIndex(), program);

        const float value = 0.123f + 0.01f * (float) program;
        p.setParameter (kLpfCutoffEnvLevel, value);
        EXPECT_EQ (allocationsInOneBlock(), 0) << "program " << program;
        EXPECT_EQ (p.state.getProgramParameterValue (program, kLpfCutoffEnvLevel), value) << "program " << program;
        waitForWorker (p);
    }
}
