// Cost per stereo sample of the effects the voice runs on both channels, alone and paired (both
// channels' recursions in one loop).

#include "dsp/effects/Limiter.h"
#include "dsp/effects/Phaser.h"
#include "dsp/effects/SmoothBypass.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <xmmintrin.h>

namespace
{
/** Samples per pull, as the voice renders. */
constexpr int kBlock = 256;

/** Flush-to-zero and denormals-are-zero, as every audio block runs. */
constexpr unsigned int kFlushDenormals = 0x8040;

/** A source that hands out the same block of white noise, scaled, on every pull. */
class NoiseSource : public SPKit::Base
{
public:
    explicit NoiseSource (uint32_t seed, float level = 1.0f)
    {
        for (auto& sample : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            sample = level * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
            buffer[i] = noise[i];
    }

private:
    float noise[kBlock];
};

/** Pulls the left unit, then the right one, once per iteration; reports the time per stereo
    sample. */
void pullBoth (benchmark::State& state, SPKit::Processor& left, SPKit::Processor& right)
{
    _mm_setcsr (_mm_getcsr() | kFlushDenormals);
    alignas (16) float outL[kBlock], outR[kBlock];

    for (auto _ : state)
    {
        left.process (outL, kBlock);
        right.process (outR, kBlock);
        benchmark::DoNotOptimize (outL);
        benchmark::DoNotOptimize (outR);
    }

    state.counters["per_stereo_sample"] = benchmark::Counter ((double) state.iterations() * kBlock,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Both channels' phasers behind their bypasses, as the voice runs them with the phaser on. */
void phasers (benchmark::State& state, bool paired)
{
    NoiseSource sources[2] = { NoiseSource (1), NoiseSource (2) };
    SPKit::SmoothBypass bypasses[2];
    SPKit::Phaser phasers[2];

    for (int c = 0; c < 2; ++c)
    {
        bypasses[c].setInput (&sources[c]);
        bypasses[c].setBypassChain (&phasers[c], &phasers[c]);
        bypasses[c].setBypassLevel (0.0f);
        phasers[c].setFeedback (0.7f);
    }

    if (paired)
    {
        bypasses[0].pairWith (bypasses[1]);
        phasers[0].pairWith (phasers[1]);
    }

    pullBoth (state, bypasses[0], bypasses[1]);
}

/** Both channels' loop limiters held above their limit by loud noise. */
void limiters (benchmark::State& state, bool paired)
{
    NoiseSource sources[2] = { NoiseSource (1, 2.0f), NoiseSource (2, 2.0f) };
    SPKit::Limiter limiters[2];

    for (int c = 0; c < 2; ++c)
    {
        limiters[c].setInput (&sources[c]);
        limiters[c].setLimit (0.5f);
        limiters[c].setAttack (10.0f);
        limiters[c].setRelease (50.0f);
    }

    if (paired)
        limiters[0].pairWith (limiters[1]);

    pullBoth (state, limiters[0], limiters[1]);
}
} // namespace

static void BM_StereoPhaser_Alone (benchmark::State& state)
{
    phasers (state, false);
}
BENCHMARK (BM_StereoPhaser_Alone);

static void BM_StereoPhaser_Paired (benchmark::State& state)
{
    phasers (state, true);
}
BENCHMARK (BM_StereoPhaser_Paired);

static void BM_StereoLimiter_Alone (benchmark::State& state)
{
    limiters (state, false);
}
BENCHMARK (BM_StereoLimiter_Alone);

static void BM_StereoLimiter_Paired (benchmark::State& state)
{
    limiters (state, true);
}
BENCHMARK (BM_StereoLimiter_Paired);
