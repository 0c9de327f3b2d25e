#include "AllocationCounter.h"
#include "BenchEnvironment.h"
#include "core/processor/RequestTestUtils.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/VelmoraAudioProcessor.h"
#include "core/state/StateTreeIds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

using VelmoraBench::onAnotherThread;
using VelmoraTest::waitForWorker;
using VelmoraTest::withLearntControllers;

namespace
{
namespace ids = Halvorn::StateTreeIds;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
// Blocks that see a program switch through (2,524 samples at 44.1 kHz) and then some.
constexpr int blocksToSettle = 8;

/** Processor time the calling thread has used so far. */
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** What the editor asks of the processor, each as its window asks it. */
enum class Request
{
    newProgram,     // "New" in the program browser
    pasteProgram,   // "Paste" of a program with learnt controllers (as a preset file load)
    pasteMidi,      // MIDI assignments pasted onto the current program
    clearMidi,      // the current program's MIDI assignments cleared
    removeProgram,  // "Remove"
    renameProgram,  // a name edited in the details dialog
    replaceBank,    // "Load presets" with a 254-program bank
    appendBank,     // "Import presets" with a 254-program bank
    restoreFactory, // "Restore factory presets"
};

/** A processor with the factory bank, prepared and played, and what the requests use. */
struct EditorSession
{
    EditorSession()
    {
        VelmoraBench::setUpEnvironment();
        processor = std::make_unique<Halvorn::VelmoraAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        play (blocksToSettle);
        processor->getStateInformation (factoryChunk);
        bank = processor->state.getBankTree();
        clipboard = withLearntControllers (processor->state.copyProgramTree (7));
    }

    void play (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block)
            processor->processBlock (buffer, noMidi);
    }

    /** The host restores the factory chunk from its own thread, and blocks take it in. */
    void restoreFromHost()
    {
        onAnotherThread ([this]
                         { processor->setStateInformation (factoryChunk.getData(), (int) factoryChunk.getSize()); });
        play (blocksToSettle);
        waitForWorker (*processor);
    }

    /** Makes request from another thread, as the editor makes it on the message thread. */
    void ask (Request request)
    {
        auto& p = *processor;
        const int current = p.state.getCurrentProgramIndex();

        onAnotherThread ([&]
                         {
            switch (request)
            {
                case Request::newProgram:
                    p.appendAndSelectProgram (Halvorn::PluginProcessorState::createPreset (provider.getDefaultPreset()));
                    break;
                case Request::pasteProgram:
                    p.appendAndSelectProgram (clipboard.createCopy());
                    break;
                case Request::pasteMidi:
                case Request::clearMidi:
                {
                    auto program = p.state.copyProgramTree (current);
                    auto midi = program.getChildWithName (ids::midi);
                    program.removeChild (midi, nullptr);
                    program.addChild (request == Request::pasteMidi ? clipboard.getChildWithName (ids::midi).createCopy()
                                                                    : juce::ValueTree (ids::midi, {}, { juce::ValueTree (ids::controllers) }),
                                      0, nullptr);
                    p.setProgramTree (current, program);
                    break;
                }
                case Request::removeProgram:
                    p.audioQueue.call (&Halvorn::VelmoraAudioProcessor::removeProgramInternal, &p, 10, 11);
                    break;
                case Request::renameProgram:
                    p.setProgramMetadata (10, "name", "Renamed");
                    break;
                case Request::replaceBank:
                case Request::appendBank:
                    p.loadBank (bank, request == Request::appendBank);
                    break;
                case Request::restoreFactory:
                    p.setState (Halvorn::PluginProcessorState::createState (provider));
                    break;
            } });
    }

    const Halvorn::VelmoraPresetProvider provider;
    std::unique_ptr<Halvorn::VelmoraAudioProcessor> processor;
    juce::AudioBuffer<float> buffer{ 2, blockSize };
    juce::MidiBuffer noMidi;
    juce::MemoryBlock factoryChunk;
    juce::ValueTree bank, clipboard;
};
}

// The audio thread's share of one editor request on the 254-program factory bank: the block
// that takes the request in, with the request made on another thread as the editor makes
// it. Each round starts from the factory state restored by the host; with argument 0 a
// program is added and selected before the request is made, so the state has seen an
// editor request since the restore; with 1 the request is the first after the restore.
// "allocations" counts the audio thread's heap allocations in that block, "blockCpuUs" the
// processor time it used (wall time on a loaded machine includes time it was not running).
static void BM_BlockTakingInEditorRequest (benchmark::State& state, Request request)
{
    EditorSession session;
    const bool rightAfterRestore = state.range (0) != 0;
    double allocations = 0, mostAllocations = 0, cpuSeconds = 0;

    for (auto _ : state)
    {
        session.restoreFromHost();

        if (! rightAfterRestore)
        {
            session.ask (Request::newProgram);
            session.play (blocksToSettle);
            waitForWorker (*session.processor);
        }

        session.ask (request);

        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        int blockAllocations = 0;

        {
            VelmoraTest::ScopedAllocationCounter counter;
            session.processor->processBlock (session.buffer, session.noMidi);
            blockAllocations = counter.count();
        }

        cpuSeconds += threadCpuSeconds() - cpuStart;
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        allocations += blockAllocations;
        mostAllocations = std::max (mostAllocations, (double) blockAllocations);

        session.play (blocksToSettle);
        waitForWorker (*session.processor);
    }

    // The block's own processor time, which a loaded machine inflates less than its wall time.
    state.counters["blockCpuUs"] = benchmark::Counter (cpuSeconds * 1.0e6, benchmark::Counter::kAvgIterations);
    state.counters["allocations"] = benchmark::Counter (allocations, benchmark::Counter::kAvgIterations);
    state.counters["mostAllocations"] = mostAllocations;
}

#define VELMORA_EDITOR_REQUEST_BENCHMARK(request)                                \
    BENCHMARK_CAPTURE (BM_BlockTakingInEditorRequest, request, Request::request) \
        ->ArgName ("rightAfterRestore")                                          \
        ->Arg (0)                                                                \
        ->Arg (1)                                                                \
        ->Iterations (20)                                                        \
        ->UseManualTime()                                                        \
        ->Unit (benchmark::kMicrosecond)

VELMORA_EDITOR_REQUEST_BENCHMARK (newProgram);
VELMORA_EDITOR_REQUEST_BENCHMARK (pasteProgram);
VELMORA_EDITOR_REQUEST_BENCHMARK (pasteMidi);
VELMORA_EDITOR_REQUEST_BENCHMARK (clearMidi);
VELMORA_EDITOR_REQUEST_BENCHMARK (removeProgram);
VELMORA_EDITOR_REQUEST_BENCHMARK (renameProgram);
VELMORA_EDITOR_REQUEST_BENCHMARK (replaceBank);
VELMORA_EDITOR_REQUEST_BENCHMARK (appendBank);
VELMORA_EDITOR_REQUEST_BENCHMARK (restoreFactory);
