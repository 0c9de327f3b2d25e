// What a host's bypass costs the audio thread: the bypassed blocks themselves, while the host
// goes on automating on its audio thread, and the first block after the bypass ends.

#include "BenchEnvironment.h"
#include "core/processor/VelmoraAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <ctime>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
// Ten seconds of blocks, as in a host that keeps a bypassed track playing.
constexpr int bypassedBlocks = (int) (10.0 * sampleRate / blockSize);
constexpr int automatedParameters = 16;

/** A prepared processor past the program switch that preparing starts, holding a note. */
std::unique_ptr<Halvorn::VelmoraAudioProcessor> makePlayingProcessor (juce::AudioBuffer<float>& buffer)
{
    VelmoraBench::setUpEnvironment();
    auto processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer noteOn, none;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 48, 0.8f), 0);
    processor->processBlock (buffer, noteOn);

    for (int block = 0; block < 16; ++block)
        processor->processBlock (buffer, none);

    return processor;
}

/** The calling thread's processor time in seconds: a shared machine's other work stays out. */
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** Bytes the heap holds in use. */
double heapBytesInUse()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

/** Ten seconds of bypassed blocks with automation arriving on the audio thread before each. */
void playBypassed (Halvorn::VelmoraAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer none;

    for (int block = 0; block < bypassedBlocks; ++block)
    {
        for (int index = 0; index < automatedParameters; ++index)
            processor.setParameter (index * 7, (float) ((block + index) % 100) / 100.0f);

        processor.processBlockBypassed (buffer, none);
    }
}
}

// The first block after ten seconds of bypass with 16 parameters automated, in processor
// time of the audio thread; with bypass 0, the same block of a processor that was not
// bypassed, for comparison (a new instance's first blocks cost more than later ones).
static void BM_FirstBlockAfterAutomatedBypass (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;

    for (auto _ : state)
    {
        auto processor = makePlayingProcessor (buffer);

        if (state.range (0) != 0)
            playBypassed (*processor, buffer);

        const double start = threadCpuSeconds();
        processor->processBlock (buffer, none);
        const double end = threadCpuSeconds();

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        state.SetIterationTime (end - start);
    }
}
BENCHMARK (BM_FirstBlockAfterAutomatedBypass)->ArgName ("bypass")->Arg (0)->Arg (1)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);

// One bypassed block with 16 parameters automated before it, averaged over ten seconds, and
// what the heap holds more at the end of the ten seconds than at their start.
static void BM_AutomatedBypassedBlock (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    double heapGrowth = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = makePlayingProcessor (buffer);
        const double heapBefore = heapBytesInUse();
        state.ResumeTiming();

        playBypassed (*processor, buffer);

        state.PauseTiming();
        heapGrowth += heapBytesInUse() - heapBefore;
        processor.reset();
        state.ResumeTiming();
    }

    state.SetItemsProcessed (state.iterations() * bypassedBlocks);
    state.counters["heapGrowthMB"] = heapGrowth / (double) state.iterations() / 1.0e6;
}
BENCHMARK (BM_AutomatedBypassedBlock)->Iterations (5)->Unit (benchmark::kMillisecond);
