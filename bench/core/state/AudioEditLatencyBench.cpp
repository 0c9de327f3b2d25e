#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/threads/ManualCallQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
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

// The time each mirrored parameter edit takes on the audio thread while a host thread copies
// the whole state in a loop, as a host's autosave does (first argument), with one busy process
// per core or without (second argument); the runs without copies show what the machine itself
// adds. The edits must never wait for the copying thread, however long it is preempted.
static void BM_AudioSideEditWhileHostCopies (benchmark::State& state)
{
    const bool hostCopies = state.range (0) != 0;
    const bool keepCoresBusy = state.range (1) != 0;
    BusyProcesses busy (keepCoresBusy ? (int) std::thread::hardware_concurrency() : 0);

    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio ("Audio");
    Halvorn::PluginProcessorState processorState (provider, audio);
    const int numParameters = processorState.getNumParameters();

    std::atomic<bool> stop{ false };
    std::atomic<int> copies{ 0 };
    std::thread host ([&]
                      {
        while (! stop && hostCopies)
        {
            benchmark::DoNotOptimize (processorState.copyState());
            ++copies;
        } });

    std::vector<double> editMicroseconds;
    editMicroseconds.reserve ((size_t) blocksPerRun * (size_t) numParameters);
    juce::AudioBuffer<float> buffer (2, blockSize);

    const RealTimePriority priority;

    for (auto _ : state)
    {
        editMicroseconds.clear();
        auto nextBlock = std::chrono::steady_clock::now();

        for (int block = 0; block < blocksPerRun; ++block)
        {
            nextBlock += blockPeriod;
            std::this_thread::sleep_until (nextBlock);
            audio.synchronize();

            for (int k = 0; k < numParameters; ++k)
            {
                const auto start = std::chrono::steady_clock::now();
                processorState.parameterChanged (k, (float) ((block + k) % 100) * 0.01f);
                const auto end = std::chrono::steady_clock::now();
                editMicroseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
            }

            buffer.clear();
            processorState.getProgramChangeManager().process (buffer);
        }
    }

    stop = true;
    host.join();

    std::sort (editMicroseconds.begin(), editMicroseconds.end());
    state.counters["realTime"] = priority.raised ? 1.0 : 0.0;
    state.counters["edits"] = (double) editMicroseconds.size();
    state.counters["hostCopies"] = copies.load();
    state.counters["median_us"] = percentile (editMicroseconds, 0.5);
    state.counters["p99.99_us"] = percentile (editMicroseconds, 0.9999);
    state.counters["max_us"] = editMicroseconds.back();
    state.counters["over50us"] = (double) (editMicroseconds.end() - std::upper_bound (editMicroseconds.begin(), editMicroseconds.end(), 50.0));
}
BENCHMARK (BM_AudioSideEditWhileHostCopies)->ArgNames ({ "hostCopies", "busyCores" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
