#include "dsp/envelopes/CubicEnv.h"
#include "dsp/envelopes/Envelope.h"
#include "dsp/mapping/Unit.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

namespace
{
// Largest block the voice pulls at once.
constexpr int kBlock = 256;

// A slope far longer than the benchmark runs, so every sample is a running-slope sample.
constexpr float kLongSlopeMs = 1.0e7f;

/** One audio block through an amplitude envelope in the middle of a curved slope. */
void BM_CubicEnvCurvedSlope (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    SPKit::Unit one;
    SPKit::CubicEnv envelope;
    one.setUnit (1.0f);
    envelope.setInput (&one);
    envelope.addSlope (kLongSlopeMs, 1.0f, 0.75f);
    envelope.reset();
    envelope.setSlope (kLongSlopeMs, 0.0f, 0.75f, 0);
    envelope.setCurrentSlope (0);

    float buffer[kBlock];
    for (auto _ : state)
    {
        // The slope ends after 4.4e8 samples; a new one keeps every timed sample on a slope.
        if (envelope.getCurrentSlope() != 0)
            envelope.setCurrentSlope (0);

        envelope.process (buffer, kBlock);
        benchmark::DoNotOptimize (buffer);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (BM_CubicEnvCurvedSlope);

/** One block through a straight-line envelope in the middle of a slope. The slope of 1e7 ms ends
    after 4.4e8 samples, well within a run, so it is started again whenever it has ended: every
    timed sample is a running-slope sample. */
void BM_EnvelopeStraightSlope (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    SPKit::Unit one;
    SPKit::Envelope envelope;
    one.setUnit (1.0f);
    envelope.setInput (&one);
    envelope.addSlope (kLongSlopeMs, 1.0f);
    envelope.reset();
    envelope.setSlope (kLongSlopeMs, 0.0f, 0);
    envelope.setCurrentSlope (0);

    float buffer[kBlock];
    for (auto _ : state)
    {
        if (envelope.getCurrentSlope() != 0)
            envelope.setCurrentSlope (0);

        envelope.process (buffer, kBlock);
        benchmark::DoNotOptimize (buffer);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (BM_EnvelopeStraightSlope);

/** One block through a straight-line envelope holding its last level, as after a release. */
void BM_EnvelopeIdle (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    SPKit::Unit one;
    SPKit::Envelope envelope;
    one.setUnit (1.0f);
    envelope.setInput (&one);
    envelope.addSlope (10.0f, 0.5f);
    envelope.reset();

    float buffer[kBlock];
    for (auto _ : state)
    {
        envelope.process (buffer, kBlock);
        benchmark::DoNotOptimize (buffer);
    }
    state.SetItemsProcessed (state.iterations() * kBlock);
}
BENCHMARK (BM_EnvelopeIdle);

} // namespace
