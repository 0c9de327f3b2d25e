#include "core/threads/ManualCallQueue.h"
#include "core/parameters/Parameter.h"

#include <benchmark/benchmark.h>

namespace
{
struct SinkListener : public Halvorn::ParameterListener
{
    void parameterChanged (int, float value) override
    {
        benchmark::DoNotOptimize (last = value);
    }

    float last = 0.0f;
};

// Calls appended before each drain, about what one busy block brings in.
constexpr int callsPerDrain = 64;
}

/** Cost per call of appending a small bound call to "Audio" and running it in a drain. */
static void BM_AudioQueue_PostAndDrain (benchmark::State& state)
{
    vf::ManualCallQueue audio ("Audio");
    audio.synchronize();
    int sum = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < callsPerDrain; ++i)
            audio.queue ([&sum, i]
                         { sum += i; });

        audio.synchronize();
    }

    benchmark::DoNotOptimize (sum);
    state.SetItemsProcessed (state.iterations() * callsPerDrain);
}
BENCHMARK (BM_AudioQueue_PostAndDrain);

/** Cost per set of a parameter set on the audio thread whose one "Audio" listener is told
    at the next drain: store under the write lock, notification posted and run. */
static void BM_AudioQueue_ParameterSetAndNotify (benchmark::State& state)
{
    vf::ManualCallQueue audio ("Audio");
    audio.synchronize();
    Halvorn::Parameter parameter ("kOscMass", 0, audio, 0.0f);
    SinkListener listener;
    parameter.addListener (&listener, audio);

    for (auto _ : state)
    {
        for (int i = 0; i < callsPerDrain; ++i)
            parameter.setValue ((float) i);

        audio.synchronize();
    }

    state.SetItemsProcessed (state.iterations() * callsPerDrain);
}
BENCHMARK (BM_AudioQueue_ParameterSetAndNotify);
