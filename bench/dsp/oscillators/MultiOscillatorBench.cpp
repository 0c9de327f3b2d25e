#include "dsp/mapping/Unit.h"
#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/WavetableManager.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

namespace
{
constexpr int kBlock = 256;

// The oscillator as the voice plays it at 440 Hz: five detuned voices spread in stereo, every
// vibrato modulator running; one iteration renders one block of both channels.
void renderBlocks (benchmark::State& state, bool vectorised, float hz = 440.0f)
{
    _mm_setcsr (_mm_getcsr() | 0x8040); // flush-to-zero and denormals-are-zero, as in the audio block

    SPKit::MultiOscillator osc;
    osc.setWavetable (Halvorn::wavetableManager.getWavetable());
    osc.setSamplingRate (44100.0f);
    osc.setFrequency (hz);
    osc.setDetune (0.01f);
    osc.setMultiSpread (0.5f);
    osc.setLfoLevel (0.5f);
    osc.setLfoSpread (0.5f);
    osc.setLfoRate (0.5f);
    osc.setVectorised (vectorised);

    alignas (16) float left[kBlock];
    alignas (16) float right[kBlock];

    for (auto _ : state)
    {
        osc.process (left, kBlock);
        osc.process (right, kBlock);
        benchmark::DoNotOptimize (left[0] + right[kBlock - 1]);
    }

    // Reported as time per stereo sample.
    state.SetItemsProcessed (state.iterations() * kBlock);
    state.counters["ns_per_stereo_sample"] = benchmark::Counter ((double) state.iterations() * kBlock,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The oscillator as the plain patch plays it: undetuned (so the voices stay phase-locked), no
// vibrato, its pitch from a control input that holds a note.
void renderHeldPitch (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);

    SPKit::Unit pitch;
    pitch.setUnit (220.0f);
    SPKit::MultiOscillator osc;
    osc.setWavetable (Halvorn::wavetableManager.getWavetable());
    osc.setFrequencyInput (&pitch);
    osc.setSamplingRate (48000.0f);

    alignas (16) float left[kBlock];
    alignas (16) float right[kBlock];

    for (auto _ : state)
    {
        osc.process (left, kBlock);
        osc.process (right, kBlock);
        benchmark::DoNotOptimize (left[0] + right[kBlock - 1]);
    }

    state.counters["ns_per_stereo_sample"] = benchmark::Counter ((double) state.iterations() * kBlock,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_MultiOscillatorVectorised (benchmark::State& state)
{
    renderBlocks (state, true);
}
BENCHMARK (BM_MultiOscillatorVectorised);

static void BM_MultiOscillatorScalar (benchmark::State& state)
{
    renderBlocks (state, false);
}
BENCHMARK (BM_MultiOscillatorScalar);

static void BM_MultiOscillatorLow (benchmark::State& state)
{
    renderBlocks (state, true, 55.0f);
}
BENCHMARK (BM_MultiOscillatorLow);

static void BM_MultiOscillatorHeldPitch (benchmark::State& state)
{
    renderHeldPitch (state);
}
BENCHMARK (BM_MultiOscillatorHeldPitch);
