// Cost per sample of the sine modulator, alone and with its frequency input.

#include "dsp/oscillators/LFO.h"
#include "dsp/mapping/Unit.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

namespace
{
// Largest block the voice pulls at once.
constexpr int kBlock = 256;

void runModulator (benchmark::State& state, SPKit::LFO& modulator)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    float buffer[kBlock];

    for (auto _ : state)
    {
        modulator.process (buffer, kBlock);
        benchmark::DoNotOptimize (buffer);
    }

    state.SetItemsProcessed (state.iterations() * kBlock);
}

/** A free-running modulator at a fixed frequency. */
void BM_LFO (benchmark::State& state)
{
    SPKit::LFO modulator;
    modulator.setSamplingRate (44100.0f);
    modulator.setFrequency (5.0f);
    runModulator (state, modulator);
}
BENCHMARK (BM_LFO);

/** A modulator whose frequency input sets the frequency every 8 samples (one sine each time). */
void BM_LFO_FrequencyInput (benchmark::State& state)
{
    SPKit::Unit frequency;
    SPKit::LFO modulator;
    frequency.setUnit (5.0f);
    modulator.setFrequencyInput (&frequency);
    modulator.setSamplingRate (44100.0f);
    runModulator (state, modulator);
}
BENCHMARK (BM_LFO_FrequencyInput);
}
