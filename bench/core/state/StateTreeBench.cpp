/*
 * Times the decoding of saved plugin state, from a serialized factory tree and from a hand-built
 * legacy bank. The tree benchmarks take their bytes from factoryStateChunk before the timed loop,
 * so building and writing that tree is not measured. Set side by side, the checked read, the plain
 * JUCE read and the walk alone show what checking costs.
 */
#include "core/state/PluginProcessorState.h"
#include "core/state/TreePairBuilder.h"
#include "core/state/TreeReader.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/legacy/VstChunkConverter.h"
#include "core/legacy/VstProgram.h"

#include <benchmark/benchmark.h>

namespace
{
juce::MemoryBlock factoryStateChunk()
{
    Halvorn::VelmoraPresetProvider provider;
    juce::MemoryOutputStream out;
    Halvorn::PluginProcessorState::createState (provider).writeToStream (out);
    return out.getMemoryBlock();
}

// Stores the low byte first whatever the machine's byte order: 1000 is 0x3E8, so the four bytes
// become E8 03 00 00. The block must already reach offset + 4, as nothing here grows it.
void putWord (juce::MemoryBlock& block, size_t offset, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        block[offset + (size_t) i] = (char) (word >> (8 * i));
}
}

// The whole factory state as a host chunk: the checked reader against JUCE's own.
static void BM_ReadFactoryStateChecked (benchmark::State& state)
{
    auto chunk = factoryStateChunk();

    for (auto _ : state)
        benchmark::DoNotOptimize (Halvorn::readTreeChecked (chunk.getData(), chunk.getSize()));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) chunk.getSize());
}
BENCHMARK (BM_ReadFactoryStateChecked)->Unit (benchmark::kMillisecond);

static void BM_ReadFactoryStateUnchecked (benchmark::State& state)
{
    auto chunk = factoryStateChunk();

    // The returned tree is a temporary, so freeing it counts in the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ValueTree::readFromData (chunk.getData(), chunk.getSize()));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) chunk.getSize());
}
BENCHMARK (BM_ReadFactoryStateUnchecked)->Unit (benchmark::kMillisecond);

// Only the walk that the checked reader adds.
static void BM_WalkFactoryState (benchmark::State& state)
{
    auto chunk = factoryStateChunk();

    for (auto _ : state)
        benchmark::DoNotOptimize (Halvorn::isWellFormedTreeStream (chunk.getData(), chunk.getSize()));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) chunk.getSize());
}
BENCHMARK (BM_WalkFactoryState)->Unit (benchmark::kMicrosecond);

// Both trees a host restore builds, with as many helper threads as the argument says; the
// check of the bytes included, the freeing of the trees not.
static void BM_BuildFactoryStatePair (benchmark::State& state)
{
    auto chunk = factoryStateChunk();

    for (auto _ : state)
    {
        auto pair = Halvorn::readTreePairChecked (chunk.getData(), chunk.getSize(), (int) state.range (0), Halvorn::PluginState::isValidProgramTree);
        benchmark::DoNotOptimize (pair.tree);
        state.PauseTiming();
        // Left to the end of the scope, the trees would be freed after timing resumes.
        pair = {};
        state.ResumeTiming();
    }
}
// Wall-clock time is reported because the benchmark thread's CPU time would miss the helpers'
// work.
BENCHMARK (BM_BuildFactoryStatePair)->Arg (0)->Arg (3)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_ConvertRawLegacyBank (benchmark::State& state)
{
    // Zero-filled, so only the words at 28 and 32 differ from zero.
    juce::MemoryBlock bank (Halvorn::Vst::rawBankSize, true);
    putWord (bank, 28, 1000);
    putWord (bank, 32, 181);

    for (auto _ : state)
        benchmark::DoNotOptimize (Halvorn::convertVstBankChunk (bank.getData(), (int) bank.getSize()));
}
BENCHMARK (BM_ConvertRawLegacyBank)->Unit (benchmark::kMillisecond);
