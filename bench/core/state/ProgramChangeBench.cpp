#include "core/threads/ManualCallQueue.h"
#include "core/state/PluginProcessorState.h"
#include "core/presets/VelmoraPresetProvider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int blockSize = 64;
// Samples of one switch from rest at 44.1 kHz, rounded up to whole blocks.
constexpr int switchSamples = 2560;
// Parameter edits the "audio" side records per simulated block.
constexpr int editsPerBlock = 8;
// Time the "audio" side spends rendering between its edits, so that copies get the lock.
constexpr auto renderTime = std::chrono::microseconds (200);

using Clock = std::chrono::steady_clock;

double microsecondsBetween (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::micro> (end - start).count();
}

/** The processor-side state on an "Audio" queue owned by the benchmark thread. */
struct AudioSideState
{
    AudioSideState()
    {
        audio.synchronize();
    }

    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio{ "Audio" };
    Halvorn::PluginProcessorState state{ provider, audio };
};
}

// How long the host's thread holds the tree's read lock for a chunk: the longest the
// audio thread can wait for it.
static void BM_CopyFactoryState (benchmark::State& state)
{
    AudioSideState side;

    for (auto _ : state)
        benchmark::DoNotOptimize (side.state.copyState());
}
BENCHMARK (BM_CopyFactoryState)->Unit (benchmark::kMillisecond);

// The host saving chunks without pause while the audio thread plays automation: every
// edit is timed, lock wait included. longestEditUs is the worst the audio thread waited;
// copyMs is the time one chunk copy takes while the edits go on.
static void BM_AudioEditsWhileHostCopies (benchmark::State& state)
{
    AudioSideState side;
    std::atomic<bool> stop{ false };
    std::atomic<int> copies{ 0 };
    double copyMicroseconds = 0.0;

    std::thread host ([&]
                      {
        const auto start = Clock::now();

        while (! stop)
        {
            benchmark::DoNotOptimize (side.state.copyState());
            ++copies;
        }

        copyMicroseconds = microsecondsBetween (start, Clock::now()); });

    double longestEdit = 0.0;
    int index = 0;

    for (auto _ : state)
    {
        const auto renderEnd = Clock::now() + renderTime;

        while (Clock::now() < renderEnd)
        {
        }

        for (int i = 0; i < editsPerBlock; ++i)
        {
            const auto start = Clock::now();
            side.state.parameterChanged (index, (float) (i + 1) / editsPerBlock);
            longestEdit = std::max (longestEdit, microsecondsBetween (start, Clock::now()));
            index = (index + 1) % side.state.getNumProgramParameters();
        }
    }

    stop = true;
    host.join();

    state.counters["longestEditUs"] = longestEdit;
    state.counters["copyMs"] = copies > 0 ? copyMicroseconds / 1000.0 / copies : 0.0;
}
BENCHMARK (BM_AudioEditsWhileHostCopies)->Iterations (4000)->Unit (benchmark::kMillisecond);

// One parameter edit recorded into the current program, as each drain does per change.
static void BM_MirrorParameterEdit (benchmark::State& state)
{
    AudioSideState side;
    int index = 0;

    for (auto _ : state)
    {
        side.state.parameterChanged (index, 0.5f);
        index = (index + 1) % side.state.getNumParameters();
    }
}
BENCHMARK (BM_MirrorParameterEdit);

// The fade step of a block with no switch running.
static void BM_ProgramChangeAtRest (benchmark::State& state)
{
    AudioSideState side;
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();

    for (auto _ : state)
        side.state.getProgramChangeManager().process (buffer);
}
BENCHMARK (BM_ProgramChangeAtRest);

// A whole switch in blocks of 64: fades, announcement and the 121 staged loads, with
// their notifications drained as the audio thread would.
static void BM_ProgramChangeWholeSwitch (benchmark::State& state)
{
    AudioSideState side;
    juce::AudioBuffer<float> buffer (2, blockSize);
    int program = 1;

    for (auto _ : state)
    {
        side.state.getProgramChangeManager().setTargetProgram (program);
        program = program % 200 + 1;

        for (int done = 0; done < switchSamples; done += blockSize)
        {
            side.audio.synchronize();
            buffer.clear();
            side.state.getProgramChangeManager().process (buffer);
        }
    }
}
BENCHMARK (BM_ProgramChangeWholeSwitch)->Unit (benchmark::kMicrosecond);
