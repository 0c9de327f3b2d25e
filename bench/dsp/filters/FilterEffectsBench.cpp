// Cost per sample of the filters and effects the voice runs on every sample.

#include "dsp/filters/BiQuad.h"
#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/Mute.h"
#include "dsp/effects/Phaser.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/effects/Tube.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include <xmmintrin.h>

namespace
{
/** Samples per pull at the output rate, as the voice renders. */
constexpr int kBlock = 256;

/** The tube runs at 16 times the output rate, so it is pulled for 16 times the block. */
constexpr int kOversampling = 16;

/** Flush-to-zero and denormals-are-zero, as every audio block runs. */
constexpr unsigned int kFlushDenormals = 0x8040;

/** A source that hands out the same block of white noise on every pull. */
class NoiseSource : public SPKit::Base
{
public:
    NoiseSource()
        : noise ((size_t) (kBlock * kOversampling))
    {
        uint32_t state = 1;

        for (auto& sample : noise)
        {
            state = state * 1664525u + 1013904223u;
            sample = (float) (state >> 8) / 8388608.0f - 1.0f;
        }
    }

    void process (float* buffer, int n) override
    {
        std::memcpy (buffer, noise.data(), sizeof (float) * (size_t) n);
    }

private:
    std::vector<float> noise;
};

/** A control producer sweeping slowly between two values. */
class RampSource : public SPKit::Base
{
public:
    RampSource (float low, float high)
        : from (low)
        , to (high)
    {
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            position = position + 0.001f;

            if (position > 1.0f)
                position = 0.0f;

            buffer[i] = from + (to - from) * position;
        }
    }

private:
    float from, to, position = 0.0f;
};

/** Pulls the unit once per iteration and reports the time per sample. */
void pullRepeatedly (benchmark::State& state, SPKit::Processor& unit, int n)
{
    _mm_setcsr (_mm_getcsr() | kFlushDenormals);
    std::vector<float> buffer ((size_t) n);

    for (auto _ : state)
    {
        unit.process (buffer.data(), n);
        benchmark::DoNotOptimize (buffer.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * n);
    state.counters["time/sample"] = benchmark::Counter ((double) state.iterations() * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

/** The phaser as the voice runs it: LFO sweeping, feedback, four all-pass stages. */
static void BM_Phaser (benchmark::State& state)
{
    NoiseSource source;
    SPKit::Phaser phaser;
    phaser.setInput (&source);
    phaser.setFeedback (0.7f);
    phaser.setRate (0.5f);
    pullRepeatedly (state, phaser, kBlock);
}
BENCHMARK (BM_Phaser);

/** The tube shaper at 16 times 44.1 kHz, per oversampled sample, four lanes at a time. */
static void BM_Tube16x (benchmark::State& state)
{
    NoiseSource source;
    SPKit::Tube tube;
    tube.setSamplingRate (44100.0f * kOversampling);
    tube.setInput (&source);
    pullRepeatedly (state, tube, kBlock * kOversampling);
}
BENCHMARK (BM_Tube16x);

/** The tube's scalar reference over the same oversampled block, for comparison. */
static void BM_Tube16x_ScalarReference (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | kFlushDenormals);
    NoiseSource source;
    std::vector<float> buffer ((size_t) (kBlock * kOversampling));
    const int n = (int) buffer.size();

    for (auto _ : state)
    {
        source.process (buffer.data(), n);
        SPKit::Tube::shapeScalar (buffer.data(), n);
        benchmark::DoNotOptimize (buffer.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * n);
    state.counters["time/sample"] = benchmark::Counter ((double) state.iterations() * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_Tube16x_ScalarReference);

/** An equaliser band with fixed settings: the recursion only. */
static void BM_BiQuad (benchmark::State& state)
{
    NoiseSource source;
    SPKit::BiQuad filter;
    filter.setInput (&source);
    filter.setType (SPKit::BiQuad::peakEQ);
    filter.setFrequency (1000.0f);
    filter.setGain (6.0f);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_BiQuad);

/** A shelf with a gain input, as the spread filter runs: all coefficients every 8 samples. */
static void BM_BiQuad_GainInput (benchmark::State& state)
{
    NoiseSource source;
    RampSource gain (-10.0f, 10.0f);
    SPKit::BiQuad filter;
    filter.setInput (&source);
    filter.setType (SPKit::BiQuad::highShelf);
    filter.setFrequency (1565.675f);
    filter.setGainInput (&gain);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_BiQuad_GainInput);

/** A shelf whose gain input holds one value, as the spread filter runs while its control rests. */
static void BM_BiQuad_SteadyGainInput (benchmark::State& state)
{
    NoiseSource source;
    RampSource gain (3.0f, 3.0f);
    SPKit::BiQuad filter;
    filter.setInput (&source);
    filter.setType (SPKit::BiQuad::highShelf);
    filter.setFrequency (1565.675f);
    filter.setGainInput (&gain);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_BiQuad_SteadyGainInput);

/** The main low-pass with a fixed cutoff. */
static void BM_ResonantLowPass (benchmark::State& state)
{
    NoiseSource source;
    SPKit::ResonantLowPass filter;
    filter.setInput (&source);
    filter.setCutOff (2000.0f);
    filter.setResonance (0.8f);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_ResonantLowPass);

/** The main low-pass with its cutoff input, as the voice runs it. */
static void BM_ResonantLowPass_CutoffInput (benchmark::State& state)
{
    NoiseSource source;
    RampSource cutoff (200.0f, 8000.0f);
    SPKit::ResonantLowPass filter;
    filter.setInput (&source);
    filter.setResonance (0.8f);
    filter.setCutOffInput (&cutoff);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_ResonantLowPass_CutoffInput);

/** The main high-pass with its cutoff input: one sine every 8 samples. */
static void BM_ChamberlinHighPass_CutoffInput (benchmark::State& state)
{
    NoiseSource source;
    RampSource cutoff (50.0f, 4000.0f);
    SPKit::ChamberlinHighPass filter;
    filter.setInput (&source);
    filter.setResonance (0.5f);
    filter.setCutOffInput (&cutoff);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_ChamberlinHighPass_CutoffInput);

/** The main high-pass whose cutoff input holds one value, as while no modulation runs. */
static void BM_ChamberlinHighPass_SteadyCutoffInput (benchmark::State& state)
{
    NoiseSource source;
    RampSource cutoff (400.0f, 400.0f);
    SPKit::ChamberlinHighPass filter;
    filter.setInput (&source);
    filter.setResonance (0.5f);
    filter.setCutOffInput (&cutoff);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_ChamberlinHighPass_SteadyCutoffInput);

/** The delay's band-pass with its cutoff input. */
static void BM_ChamberlinBandPass_CutoffInput (benchmark::State& state)
{
    NoiseSource source;
    RampSource cutoff (300.0f, 3000.0f);
    SPKit::ChamberlinBandPass filter;
    filter.setInput (&source);
    filter.setResonance (0.5f);
    filter.setCutOffInput (&cutoff);
    pullRepeatedly (state, filter, kBlock);
}
BENCHMARK (BM_ChamberlinBandPass_CutoffInput);

/** The limiter in a delay loop, held above its limit by loud noise. */
static void BM_Limiter (benchmark::State& state)
{
    NoiseSource source;
    SPKit::Limiter limiter;
    limiter.setInput (&source);
    limiter.setLimit (0.5f);
    limiter.setAttack (1.0f);
    limiter.setRelease (100.0f);
    pullRepeatedly (state, limiter, kBlock);
}
BENCHMARK (BM_Limiter);

/** Pulls both channels of a pair once per iteration and reports the time per stereo sample. */
void pullPairRepeatedly (benchmark::State& state, SPKit::Processor& left, SPKit::Processor& right)
{
    _mm_setcsr (_mm_getcsr() | kFlushDenormals);
    std::vector<float> leftBuffer ((size_t) kBlock), rightBuffer ((size_t) kBlock);

    for (auto _ : state)
    {
        left.process (leftBuffer.data(), kBlock);
        right.process (rightBuffer.data(), kBlock);
        benchmark::DoNotOptimize (leftBuffer.data());
        benchmark::DoNotOptimize (rightBuffer.data());
        benchmark::ClobberMemory();
    }

    state.counters["per_stereo_sample"] = benchmark::Counter ((double) state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The voice's DC blocker: a paired high-pass biquad on both channels. */
static void BM_BiQuadPair (benchmark::State& state)
{
    NoiseSource sources[2];
    SPKit::BiQuad filters[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        filters[ch].setInput (&sources[ch]);
        filters[ch].setType (SPKit::BiQuad::highPass);
        filters[ch].setFrequency (10.0f);
    }

    filters[0].pairWith (filters[1]);
    pullPairRepeatedly (state, filters[0], filters[1]);
}
BENCHMARK (BM_BiQuadPair);

/** The voice's main filters: the low-pass pair feeding the high-pass pair, cutoff inputs steady,
    alone (argument 0) or in the high-pass pair's loop (1). */
static void BM_LowPassHighPassPairs (benchmark::State& state)
{
    NoiseSource sources[2];
    RampSource lowPassCutoff (3000.0f, 3000.0f), highPassCutoff (40.0f, 40.0f);
    SPKit::ResonantLowPass lowPasses[2];
    SPKit::ChamberlinHighPass highPasses[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        lowPasses[ch].setInput (&sources[ch]);
        lowPasses[ch].setResonance (0.3f);
        lowPasses[ch].setCutOffInput (&lowPassCutoff);
        highPasses[ch].setInput (&lowPasses[ch]);
        highPasses[ch].setCutOffInput (&highPassCutoff);
    }

    lowPasses[0].pairWith (lowPasses[1]);
    highPasses[0].pairWith (highPasses[1]);

    if (state.range (0) != 0)
        highPasses[0].runWithLowPassInputs (lowPasses[0]);

    pullPairRepeatedly (state, highPasses[0], highPasses[1]);
}
BENCHMARK (BM_LowPassHighPassPairs)->Arg (0)->Arg (1);

/** The voice's mute while a note sounds: audible, no fade running. */
static void BM_Mute_Audible (benchmark::State& state)
{
    NoiseSource source;
    SPKit::Mute mute;
    mute.setInput (&source);
    pullRepeatedly (state, mute, kBlock);
}
BENCHMARK (BM_Mute_Audible);
