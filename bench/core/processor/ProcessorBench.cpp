#include "BenchEnvironment.h"
#include "core/processor/RequestTestUtils.h"
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/voice/VelmoraVoice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

using VelmoraBench::setUpEnvironment;
using VelmoraTest::waitForWorker;

/** A prepared processor whose current program is the default preset "Init", holding a note. */
std::unique_ptr<Halvorn::VelmoraAudioProcessor> makeInitProcessor()
{
    setUpEnvironment();
    auto processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
    const Halvorn::VelmoraPresetProvider provider;
    processor->state.setProgramTree (0, Halvorn::PluginProcessorState::createPreset (provider.getDefaultPreset()));
    processor->state.setCurrentProgramIndex (0);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}
}

// The whole audio block with the Init patch: queue drain, tempo, gesture timers, MIDI
// mapping, the render and the program-change step.
static void BM_ProcessBlockInit (benchmark::State& state)
{
    auto processor = makeInitProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer noteOn, none;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 48, 0.8f), 0);

    processor->processBlock (buffer, noteOn);

    // Past the switch that preparing starts.
    for (int block = 0; block < 16; ++block)
        processor->processBlock (buffer, none);

    for (auto _ : state)
    {
        processor->processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_ProcessBlockInit);

// The voice alone with the Init values, for comparison with the whole block.
static void BM_VoiceRenderInit (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    Halvorn::VelmoraSynthesizer synthesizer;
    auto* voice = new Halvorn::VelmoraVoice();
    synthesizer.addVoice (voice);
    synthesizer.addSound (new Halvorn::VelmoraSound());
    synthesizer.setSampleRate (sampleRate);
    voice->prepare (sampleRate);

    for (int index = 0; index < Halvorn::kNumParameters; ++index)
        voice->parameterChanged (index, Halvorn::VelmoraParameterInitValue[index]);

    voice->tempoChanged (120.0f);
    voice->flush();

    juce::AudioBuffer<float> buffer (2, blockSize);
    synthesizer.noteOn (1, 48, 0.8f);

    for (int block = 0; block < 17; ++block)
        voice->renderNextBlock (buffer, 0, blockSize);

    for (auto _ : state)
    {
        voice->renderNextBlock (buffer, 0, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_VoiceRenderInit);

// The host saving the whole 254-program bank.
static void BM_StateChunkSave (benchmark::State& state)
{
    setUpEnvironment();
    Halvorn::VelmoraAudioProcessor processor;

    for (auto _ : state)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }
}
BENCHMARK (BM_StateChunkSave)->Unit (benchmark::kMillisecond);

namespace
{
/** The host restoring the whole 254-program bank, up to the block that applies it; with
    waitBetween, each restore starts once the one before has been cleared away (as when a
    host loads a project), otherwise they follow one another while it is. */
void restoreStateChunk (benchmark::State& state, bool waitBetween)
{
    setUpEnvironment();
    Halvorn::VelmoraAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;

    for (auto _ : state)
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        processor.processBlock (buffer, none);

        if (waitBetween)
        {
            state.PauseTiming();
            waitForWorker (processor);
            state.ResumeTiming();
        }
    }

    state.counters["chunkBytes"] = (double) chunk.getSize();
}
}

static void BM_StateChunkRestore (benchmark::State& state)
{
    restoreStateChunk (state, true);
}
BENCHMARK (BM_StateChunkRestore)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_StateChunkRestoreBackToBack (benchmark::State& state)
{
    restoreStateChunk (state, false);
}
BENCHMARK (BM_StateChunkRestoreBackToBack)->Unit (benchmark::kMillisecond)->UseRealTime();

// The audio thread's share of a bank the editor loads: the block that takes the whole
// 254-program bank in, as a replacement (argument 0) or appended to the factory bank (1),
// the request made on another thread as the editor makes it.
static void BM_BlockTakingInEditorBank (benchmark::State& state)
{
    setUpEnvironment();
    Halvorn::VelmoraAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    processor.processBlock (buffer, none);
    const auto bank = processor.state.getBankTree();
    const bool append = state.range (0) != 0;

    auto loadFromAnotherThread = [&] (bool appendIt)
    {
        std::thread editor ([&] { processor.loadBank (bank, appendIt); });
        editor.join();
    };

    for (auto _ : state)
    {
        state.PauseTiming();

        // Appending starts from the factory bank each time.
        if (append)
        {
            loadFromAnotherThread (false);
            processor.processBlock (buffer, none);
        }

        loadFromAnotherThread (append);
        waitForWorker (processor);
        state.ResumeTiming();

        processor.processBlock (buffer, none);

        state.PauseTiming();
        waitForWorker (processor);
        state.ResumeTiming();
    }
}
// A fixed count of rounds: each one prepares and loads a whole bank outside the timing,
// which would otherwise take minutes once the block itself is short.
BENCHMARK (BM_BlockTakingInEditorBank)->ArgName ("append")->Arg (0)->Arg (1)->Iterations (60)->Unit (benchmark::kMicrosecond);
