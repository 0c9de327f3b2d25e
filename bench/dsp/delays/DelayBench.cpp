#include "dsp/graph/Base.h"
#include "dsp/delays/FeedbackDelay.h"
#include "dsp/mapping/Gain.h"
#include "dsp/delays/ModDelay.h"
#include "dsp/delays/StereoDelay.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <xmmintrin.h>

namespace
{
constexpr int kBlock = 256;

/** Flush-to-zero and denormals-are-zero, as the audio block runs. */
constexpr unsigned int kFlushToZeroAndDenormalsAreZero = 0x8040;

/** A source of a fixed sine, cheap next to the units measured. */
class SineBlock : public SPKit::Base
{
public:
    explicit SineBlock (float stepPerSample)
    {
        for (int i = 0; i < kBlock; ++i)
            samples[i] = 0.5f * std::sin (stepPerSample * (float) i);
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
            buffer[i] = samples[i];
    }

private:
    float samples[kBlock];
};

/** Reports the time per sample (shown with its unit, e.g. 3.2ns). */
void reportPerSample (benchmark::State& state, int samplesPerIteration)
{
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

/** A spread delay swept by its control input, past the clearing pass. */
static void BM_ModDelay_Modulated (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | kFlushToZeroAndDenormalsAreZero);
    SineBlock input (0.05f);
    SineBlock control (0.4f);
    SPKit::Gain depth;
    depth.setInput (&control);
    depth.setGain (20.0f);
    SPKit::ModDelay unit;
    unit.setInput (&input);
    unit.setDelayLengthInput (&depth);
    float out[kBlock];

    for (int i = 0; i < SPKit::ModDelay::kLineLength / 100 + kBlock; i += kBlock)
        unit.process (out, kBlock);

    for (auto _ : state)
    {
        unit.process (out, kBlock);
        benchmark::DoNotOptimize (out);
    }

    reportPerSample (state, kBlock);
}
BENCHMARK (BM_ModDelay_Modulated);

/** One second of delay with a unit-gain loop and feedback. */
static void BM_FeedbackDelay_WithLoop (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | kFlushToZeroAndDenormalsAreZero);
    SineBlock input (0.05f);
    SPKit::Gain loop;
    SPKit::FeedbackDelay unit;
    unit.setInput (&input);
    unit.setFeedbackLoop (&loop, &loop);
    unit.setFeedbackLevel (0.7f);
    unit.setDelayLength (44100);
    float out[kBlock];

    for (auto _ : state)
    {
        unit.process (out, kBlock);
        benchmark::DoNotOptimize (out);
    }

    reportPerSample (state, kBlock);
}
BENCHMARK (BM_FeedbackDelay_WithLoop);

/** Both channels of a stereo delay per iteration, as the voice pulls them; time per sample of
    one channel. */
static void BM_StereoDelay_BothChannels (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | kFlushToZeroAndDenormalsAreZero);
    SineBlock inputs[2]{ SineBlock (0.05f), SineBlock (0.07f) };
    SPKit::Gain loops[2];
    SPKit::StereoDelay delay;

    for (int c = 0; c < 2; ++c)
    {
        delay.getChannel (c)->setInput (&inputs[c]);
        delay.getChannel (c)->setFeedbackLoop (&loops[c], &loops[c]);
        delay.getChannel (c)->setFeedbackLevel (0.7f);
        delay.getChannel (c)->setDelayLength (c == 0 ? 44100 : 22050);
    }

    delay.setCrossFeedLevel (0.2f);
    float left[kBlock], right[kBlock];

    for (auto _ : state)
    {
        delay.getChannel (0)->process (left, kBlock);
        delay.getChannel (1)->process (right, kBlock);
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }

    reportPerSample (state, 2 * kBlock);
}
BENCHMARK (BM_StereoDelay_BothChannels);
