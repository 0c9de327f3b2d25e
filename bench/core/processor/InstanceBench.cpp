// What a host pays for each instance: the time to create and prepare one, the memory it
// keeps, and the first blocks it renders. The per-process set-up (the wavetable set, built
// while the library loads, and whatever the first instance builds once) is done before
// anything here is measured.

#include "BenchEnvironment.h"
#include "core/parameters/ParameterTable.h"
#include "core/processor/VelmoraAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double bytesPerMegabyte = 1024.0 * 1024.0;

using Processor = Halvorn::VelmoraAudioProcessor;

std::unique_ptr<Processor> makePreparedProcessor (double rate)
{
    auto processor = std::make_unique<Processor>();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

/** Plays blocks with every delay line in use and a held note, as a patch with its effects on. */
void playBlocks (Processor& processor, int numBlocks)
{
    for (int index : { Halvorn::kDelayEnable, Halvorn::kHpfDelayMix, Halvorn::kBpfDelayMix, Halvorn::kSpread })
        processor.setParameter (index, 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer noteOn, none;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 0);

    for (int block = 0; block < numBlocks; ++block)
        processor.processBlock (buffer, block == 0 ? noteOn : none);
}

/** Bytes of the process's memory that are really in use (resident). */
double residentBytes()
{
    long pages = 0, resident = 0;

    if (auto* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (file);
    }

    return (double) resident * (double) getpagesize();
}

long pageFaultsOfThisThread()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/** One instance that lives through a benchmark, so that what is measured is a further one. */
std::unique_ptr<Processor> makeFirstInstance (double rate)
{
    VelmoraBench::setUpEnvironment();
    auto first = makePreparedProcessor (rate);
    playBlocks (*first, 16);
    return first;
}
}

// A further instance, created and prepared as a host does when a project adds one. The
// instances are kept, as a project keeps them, so each new one gets memory that no instance
// has used before: what it costs to bring that memory in is part of the figure.
static void BM_FurtherInstanceCreateAndPrepare (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    std::vector<std::unique_ptr<Processor>> instances;
    instances.push_back (makeFirstInstance (rate));

    for (auto _ : state)
    {
        instances.push_back (makePreparedProcessor (rate));
        benchmark::DoNotOptimize (instances.back().get());
    }
}
BENCHMARK (BM_FurtherInstanceCreateAndPrepare)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (8)->Unit (benchmark::kMillisecond)->UseRealTime();

// The memory each further instance keeps once it has played a second with its delays on: the
// resident memory of the process and the heap in use, per instance, over several instances.
static void BM_FurtherInstanceMemory (benchmark::State& state)
{
    constexpr int numInstances = 8;
    const auto rate = (double) state.range (0);
    const auto first = makeFirstInstance (rate);
    const int blocksPerSecond = (int) rate / blockSize;

    for (auto _ : state)
    {
        const auto residentBefore = residentBytes();
        const auto heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
        std::vector<std::unique_ptr<Processor>> further;

        for (int i = 0; i < numInstances; ++i)
        {
            further.push_back (makePreparedProcessor (rate));
            playBlocks (*further.back(), blocksPerSecond);
        }

        const auto info = mallinfo2();
        state.counters["residentMBPerInstance"] = (residentBytes() - residentBefore) / numInstances / bytesPerMegabyte;
        state.counters["heapMBPerInstance"] = ((double) (info.uordblks + info.hblkhd) - (double) heapBefore) / numInstances / bytesPerMegabyte;

        state.PauseTiming();
        further.clear();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_FurtherInstanceMemory)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// The first 16 blocks of a new instance right after prepareToPlay: the time per block and the
// page faults the audio thread takes in them. The instances are kept, as a host keeps the
// instances of a project, so each new one gets memory no instance has used before.
static void BM_FirstBlocksAfterPrepare (benchmark::State& state)
{
    constexpr int numBlocks = 16;
    const auto rate = (double) state.range (0);
    std::vector<std::unique_ptr<Processor>> instances;
    instances.push_back (makeFirstInstance (rate));
    long faults = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        instances.push_back (makePreparedProcessor (rate));
        const auto faultsBefore = pageFaultsOfThisThread();
        state.ResumeTiming();

        playBlocks (*instances.back(), numBlocks);

        state.PauseTiming();
        faults += pageFaultsOfThisThread() - faultsBefore;
        state.ResumeTiming();
    }

    state.counters["faultsPerBlock"] = benchmark::Counter ((double) faults / numBlocks, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed (state.iterations() * numBlocks);
}
BENCHMARK (BM_FirstBlocksAfterPrepare)->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (8)->Unit (benchmark::kMicrosecond)->UseRealTime();

// Blocks of an instance that has played for a while, for comparison with its first blocks.
static void BM_BlocksAfterASecond (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    const auto first = makeFirstInstance (rate);
    playBlocks (*first, (int) rate / blockSize);

    for (auto _ : state)
        playBlocks (*first, 1);

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_BlocksAfterASecond)->ArgName ("rate")->Arg (48000)->Arg (192000)->Unit (benchmark::kMicrosecond);
