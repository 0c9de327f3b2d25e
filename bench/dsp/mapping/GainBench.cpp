// Cost per sample of the gains and linear maps the voice runs on every sample.

#include "dsp/mapping/Clip.h"
#include "dsp/mapping/Gain.h"
#include "dsp/mapping/Linear.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include <xmmintrin.h>

namespace
{
/** Samples per pull, as the voice renders. */
constexpr int kBlock = 256;

/** Flush-to-zero and denormals-are-zero, as every audio block runs. */
constexpr unsigned int kFlushDenormals = 0x8040;

/** A source that hands out the same block of white noise on every pull. */
class NoiseSource : public SPKit::Base
{
public:
    NoiseSource()
        : noise ((size_t) kBlock)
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

/** Pulls the unit once per iteration, calling between before each pull, and reports the time per
    sample. */
template <typename Between>
void pullRepeatedly (benchmark::State& state, SPKit::Processor& unit, Between between)
{
    _mm_setcsr (_mm_getcsr() | kFlushDenormals);
    std::vector<float> buffer ((size_t) kBlock);

    for (auto _ : state)
    {
        between();
        unit.process (buffer.data(), kBlock);
        benchmark::DoNotOptimize (buffer.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * kBlock);
    state.counters["time/sample"] = benchmark::Counter ((double) state.iterations() * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

/** A fixed gain. */
static void BM_Gain (benchmark::State& state)
{
    NoiseSource source;
    SPKit::Gain gain;
    gain.setInput (&source);
    gain.setGain (0.7f);
    pullRepeatedly (state, gain, [] {});
}
BENCHMARK (BM_Gain);

/** A smoothed gain always on its way: the target flips between two levels every block, with the
    default 30 ms smoothing, so it never settles. */
static void BM_SmoothGain_Moving (benchmark::State& state)
{
    NoiseSource source;
    SPKit::SmoothGain gain;
    gain.setInput (&source);
    bool high = false;
    pullRepeatedly (state, gain, [&]
                    {
        high = ! high;
        gain.setGain (high ? 1.0f : 0.2f); });
}
BENCHMARK (BM_SmoothGain_Moving);

/** A smoothed gain that has reached its level: how most of the voice's gains spend a note. */
static void BM_SmoothGain_Settled (benchmark::State& state)
{
    NoiseSource source;
    SPKit::SmoothGain gain;
    gain.setInput (&source);
    gain.setGain (0.7f);
    gain.reset();
    pullRepeatedly (state, gain, [] {});
}
BENCHMARK (BM_SmoothGain_Settled);

/** A smoothed linear map on its way to new coefficients every block. */
static void BM_SmoothLinear_Moving (benchmark::State& state)
{
    NoiseSource source;
    SPKit::SmoothLinear map;
    map.setInput (&source);
    bool high = false;
    pullRepeatedly (state, map, [&]
                    {
        high = ! high;
        map.setCoeffs (high ? 2.0f : 0.5f, high ? 0.1f : -0.1f); });
}
BENCHMARK (BM_SmoothLinear_Moving);

/** A smoothed linear map that has reached its coefficients. */
static void BM_SmoothLinear_Settled (benchmark::State& state)
{
    NoiseSource source;
    SPKit::SmoothLinear map;
    map.setInput (&source);
    map.setCoeffs (2.0f, 0.1f);
    map.reset();
    pullRepeatedly (state, map, [] {});
}
BENCHMARK (BM_SmoothLinear_Settled);

/** A clip to a range narrower than the noise, so both bounds act. */
static void BM_Clip (benchmark::State& state)
{
    NoiseSource source;
    SPKit::Clip clip;
    clip.setInput (&source);
    clip.setClip (-0.5f, 0.5f);
    pullRepeatedly (state, clip, [] {});
}
BENCHMARK (BM_Clip);
