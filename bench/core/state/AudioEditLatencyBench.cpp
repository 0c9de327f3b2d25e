#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/threads/ManualCallQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace
{
// Blocks the audio thread runs per measurement; each block mirrors every parameter once,
// as automation of all of them would, so one run times over half a million edits.
constexpr int blocksPerRun = 5000;
constexpr int blockSize = 64;
// Blocks run before the measurement, several rounds of every kind of edit.
constexpr int warmUpBlocks = 64;
// The blocks come at the pace of 64 samples at 48 kHz, as a host's audio thread calls them.
constexpr auto blockPeriod = std::chrono::microseconds (1333);
// Hosts run their audio threads at a real-time priority; so does the benchmark's, when the
// system lets it, so that what it measures is waiting, not being preempted itself.
constexpr int audioThreadPriority = 80;

/** Processes that keep every core busy while they live, so that the host's copying thread
    is preempted in the middle of its copies as it is on a loaded machine. */
class BusyProcesses
{
public:
    explicit BusyProcesses (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const pid_t pid = fork();

            if (pid == 0)
            {
                // Only spins: nothing here may touch what the parent's threads hold.
                for (volatile unsigned spin = 0;; ++spin)
                {
                }
            }

            if (pid > 0)
                children.push_back (pid);
        }
    }

    ~BusyProcesses()
    {
        for (const pid_t pid : children)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> children;
};

/** Runs the calling thread at a real-time priority while it lives, when the system allows. */
class RealTimePriority
{
public:
    RealTimePriority()
    {
        pthread_getschedparam (pthread_self(), &previousPolicy, &previousParameters);
        sched_param parameters{};
        parameters.sched_priority = audioThreadPriority;
        raised = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
    }

    ~RealTimePriority()
    {
        if (raised)
            pthread_setschedparam (pthread_self(), previousPolicy, &previousParameters);
    }

    bool raised = false;

private:
    int previousPolicy = SCHED_OTHER;
    sched_param previousParameters{};
};

double percentile (std::vector<double>& sorted, double fraction)
{
    const auto position = (size_t) (fraction * (double) (sorted.size() - 1));
    return sorted[position];
}
}

/** Times of one kind of audio-side edit, in microseconds. */
struct EditTimes
{
    const char* name;
    std::vector<double> microseconds;

    template <class Edit>
    void time (Edit&& edit)
    {
        const auto start = std::chrono::steady_clock::now();
        edit();
        const auto end = std::chrono::steady_clock::now();
        microseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
    }
};

// The time each kind of audio-side edit takes while a host thread copies the whole state in
// a loop and now and then restores a saved one, as a host's autosave and undo do (first
// argument), with one busy process per core or without (second argument); the runs without
// the host show what the machine itself adds. Every block mirrors every parameter once, as
// automation of all of them would; every other block also switches programs directly, sets
// a metadata text, or adds or removes a program, in turn. No edit may wait for the host's
// thread, however long it is preempted. Neither thread is pinned to a core.
static void BM_AudioSideEditWhileHostCopies (benchmark::State& state)
{
    const bool hostCopies = state.range (0) != 0;
    const bool keepCoresBusy = state.range (1) != 0;
    BusyProcesses busy (keepCoresBusy ? (int) std::thread::hardware_concurrency() : 0);

    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio ("Audio");
    Halvorn::PluginProcessorState processorState (provider, audio);
    const int numParameters = processorState.getNumParameters();
    const int numPrograms = processorState.getNumPrograms();
    const auto addedProgram = Halvorn::PluginProcessorState::createPreset (provider.getDefaultPreset());

    juce::MemoryOutputStream savedChunk;
    processorState.copyState().writeToStream (savedChunk);

    std::atomic<bool> stop{ false };
    std::atomic<int> copies{ 0 };
    std::thread host ([&]
                      {
        while (! stop && hostCopies)
        {
            benchmark::DoNotOptimize (processorState.copyState());

            if (++copies % 16 == 0)
                processorState.setStateInformation (savedChunk.getData(), (int) savedChunk.getDataSize());
        } });

    EditTimes parameterEdits{ "parameter", {} }, switches{ "switch", {} }, metadataEdits{ "metadata", {} }, addsAndRemovals{ "addRemove", {} };

    for (auto* times : { &parameterEdits, &switches, &metadataEdits, &addsAndRemovals })
        times->microseconds.reserve ((size_t) blocksPerRun * (size_t) numParameters);

    const juce::String texts[] = { "Warm pad", "Bright lead" };
    juce::AudioBuffer<float> buffer (2, blockSize);

    const RealTimePriority priority;

    for (auto _ : state)
    {
        auto nextBlock = std::chrono::steady_clock::now();

        // The first rounds fill the queues' pools and the spare nodes, as a plug-in's first
        // blocks do; only the blocks after them count.
        for (int block = -warmUpBlocks; block < blocksPerRun; ++block)
        {
            if (block == 0)
                for (auto* times : { &parameterEdits, &switches, &metadataEdits, &addsAndRemovals })
                    times->microseconds.clear();

            nextBlock += blockPeriod;
            std::this_thread::sleep_until (nextBlock);
            audio.synchronize();

            for (int k = 0; k < numParameters; ++k)
                parameterEdits.time ([&]
                                     { processorState.parameterChanged (k, (float) ((block + k) % 100) * 0.01f); });

            switch ((block + warmUpBlocks) % 8)
            {
                case 1:
                    switches.time ([&]
                                   { processorState.setCurrentProgramIndex (((block + warmUpBlocks) / 8) % numPrograms); });
                    break;
                case 3:
                    metadataEdits.time ([&]
                                        { processorState.setProgramMetadata ((block + warmUpBlocks) % numPrograms, "info", texts[((block + warmUpBlocks) / 8) % 2]); });
                    break;
                case 5:
                    addsAndRemovals.time ([&]
                                          { processorState.addProgramTree (processorState.getNumPrograms(), addedProgram); });
                    break;
                case 7:
                    addsAndRemovals.time ([&]
                                          { processorState.removeProgramTree (processorState.getNumPrograms() - 1, 0); });
                    break;
                default:
                    break;
            }

            buffer.clear();
            processorState.getProgramChangeManager().process (buffer);
        }
    }

    stop = true;
    host.join();

    // Restores post the selection of their program to the audio thread: it runs while the
    // state is still there.
    audio.synchronize();

    state.counters["realTime"] = priority.raised ? 1.0 : 0.0;
    state.counters["hostCopies"] = copies.load();

    for (auto* times : { &parameterEdits, &switches, &metadataEdits, &addsAndRemovals })
    {
        auto& sorted = times->microseconds;
        std::sort (sorted.begin(), sorted.end());
        const std::string name = times->name;
        state.counters[name + "_p99.99_us"] = percentile (sorted, 0.9999);
        state.counters[name + "_median_us"] = percentile (sorted, 0.5);
        state.counters[name + "_max_us"] = sorted.back();
    }

    auto& edits = parameterEdits.microseconds;
    state.counters["edits"] = (double) edits.size();
    state.counters["median_us"] = percentile (edits, 0.5);
    state.counters["over50us"] = (double) (edits.end() - std::upper_bound (edits.begin(), edits.end(), 50.0));
}
BENCHMARK (BM_AudioSideEditWhileHostCopies)->ArgNames ({ "hostCopies", "busyCores" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
