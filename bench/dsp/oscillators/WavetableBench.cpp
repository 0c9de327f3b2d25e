#include "dsp/oscillators/WavetableBuilder.h"

#include <benchmark/benchmark.h>

// The whole set is built once per process at load; this is what that costs.
static void BM_WavetableSetBuild (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto wavetable = SPKit::buildWavetableSet();
        benchmark::DoNotOptimize (wavetable.getOddTable()[0][1]);
    }
}
BENCHMARK (BM_WavetableSetBuild)->Unit (benchmark::kMillisecond);
