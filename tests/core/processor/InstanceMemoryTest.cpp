#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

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
    // The first instance brings the code and the call queues' pools in; the one measured
    // after it finds only its own memory new.
    ProcessorHarness warmUp;
    pageFaultsOfFirstBlocks (warmUp, 48000.0, 16);

    for (const double rate : { 48000.0, 192000.0 })
    {
        ProcessorHarness h;
        // 64 blocks pass the spread delays' clearing of their whole lines at either rate.
        EXPECT_LT (pageFaultsOfFirstBlocks (h, rate, 64), 16) << rate << " Hz";
    }
}
