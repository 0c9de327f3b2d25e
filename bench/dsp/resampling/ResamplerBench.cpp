#include "dsp/resampling/HalfBandDesigner.h"
#include "dsp/resampling/HalfBandDownsampler2x.h"
#include "dsp/resampling/HalfBandUpsampler2x.h"
#include "dsp/resampling/HiirDownsampler.h"
#include "dsp/resampling/HiirStages.h"
#include "dsp/resampling/HiirUpsampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>
#include <xmmintrin.h>

namespace
{

// The voice's largest chunk at the base rate, and the oversampling factor.
const int CHUNK = 256;
const int FACTOR = 16;

/** A 1 kHz-ish sine at the base rate, computed once so that the benchmarks time the
    resamplers and not the sine: one pass of it lasts 16 chunks. */
const std::vector<float>& testSignal()
{
    static const std::vector<float> signal = []
    {
        std::vector<float> samples (CHUNK * 16);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin (0.142f * (float) i);

        return samples;
    }();

    return signal;
}

/** Copies n samples of the test signal, going round it from position. */
void readTestSignal (float* buffer, int n, size_t& position)
{
    const auto& signal = testSignal();

    for (int i = 0; i < n; ++i)
    {
        buffer[i] = signal[position];

        // A compare instead of a 64-bit remainder, which alone would cost about 3 ns a sample.
        if (++position == signal.size())
            position = 0;
    }
}

/** Four 2x stages each way, as the 16x resamplers cascade them; Vector picks the SSE or the
    scalar code of the stages. */
template <bool Vector>
struct StageCascade
{
    SPKit::HalfBandUpsampler2x<16> up16;
    SPKit::HalfBandUpsampler2x<8> up8;
    SPKit::HalfBandUpsampler2x<4> up4;
    SPKit::HalfBandUpsampler2x<2> up2;
    SPKit::HalfBandDownsampler2x<2> down2;
    SPKit::HalfBandDownsampler2x<4> down4;
    SPKit::HalfBandDownsampler2x<8> down8;
    SPKit::HalfBandDownsampler2x<16> down16;
    std::vector<float> p = std::vector<float> (CHUNK * FACTOR), q = std::vector<float> (CHUNK * FACTOR);

    StageCascade()
    {
        double coefs[16];
        SPKit::designHalfBandCoefficients (coefs, 16, 0.01);
        up16.setCoefficients (coefs);
        down16.setCoefficients (coefs);
        SPKit::designHalfBandCoefficients (coefs, 8, 0.255);
        up8.setCoefficients (coefs);
        down8.setCoefficients (coefs);
        SPKit::designHalfBandCoefficients (coefs, 4, 0.3775);
        up4.setCoefficients (coefs);
        down4.setCoefficients (coefs);
        SPKit::designHalfBandCoefficients (coefs, 2, 0.43865);
        up2.setCoefficients (coefs);
        down2.setCoefficients (coefs);
    }

    template <typename Stage>
    static void run (Stage& stage, float* out, const float* in, int n)
    {
        if constexpr (Vector)
            stage.process (out, in, n);
        else
            stage.processScalar (out, in, n);
    }

    /** Up to 16x and back down, in place on buffer[0..n). */
    void process (float* buffer, int n)
    {
        run (up16, q.data(), buffer, n);
        run (up8, p.data(), q.data(), 2 * n);
        run (up4, q.data(), p.data(), 4 * n);
        run (up2, p.data(), q.data(), 8 * n);
        run (down2, q.data(), p.data(), 8 * n);
        run (down4, p.data(), q.data(), 4 * n);
        run (down8, q.data(), p.data(), 2 * n);
        run (down16, buffer, q.data(), n);
    }
};

template <bool Vector>
void halfBandStages16xUpDown (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    StageCascade<Vector> cascade;
    std::vector<float> buffer (CHUNK);
    size_t position = 0;

    for (auto _ : state)
    {
        readTestSignal (buffer.data(), CHUNK, position);
        cascade.process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
    }

    state.SetItemsProcessed (state.iterations() * CHUNK);
}

/** One 2x stage alone, run for its share of a 16x round trip of one base-rate chunk: Steps
    filter steps (one per low-rate sample) per base-rate sample. */
template <template <int> class Stage, int NumCoefs, int Steps>
void halfBandStage (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    Stage<NumCoefs> stage;
    double coefs[NumCoefs];
    const double transition = NumCoefs == 16  ? SPKit::kHiirStage16Transition
                              : NumCoefs == 8 ? SPKit::kHiirStage8Transition
                              : NumCoefs == 4 ? SPKit::kHiirStage4Transition
                                              : SPKit::kHiirStage2Transition;
    SPKit::designHalfBandCoefficients (coefs, NumCoefs, transition);
    stage.setCoefficients (coefs);

    std::vector<float> in (CHUNK * FACTOR * 2), out (CHUNK * FACTOR * 2);

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin (0.0123f * (float) i);

    for (auto _ : state)
    {
        stage.process (out.data(), in.data(), Steps * CHUNK);
        benchmark::DoNotOptimize (out.data());
    }

    state.SetItemsProcessed (state.iterations() * CHUNK);
}

/** Plays the test signal, standing for the drive's pre-filter. */
class SineSource : public SPKit::Base
{
public:
    void process (float* buffer, int n) override
    {
        readTestSignal (buffer, n, position);
    }

private:
    size_t position = 0;
};

/** Stands for the tube: passes the 16x signal through. */
class Wire : public SPKit::Base
{
};

void hiirUpThenDown (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    SineSource source;
    SPKit::HiirUpsampler up;
    Wire wire;
    SPKit::HiirDownsampler down;
    up.setInput (&source);
    wire.setInput (&up);
    down.setInput (&wire);
    down.setSamplingRate (44100.0f);

    std::vector<float> buffer (CHUNK);

    for (auto _ : state)
    {
        down.process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
    }

    state.SetItemsProcessed (state.iterations() * CHUNK);
}

}

// Items are base-rate samples of one channel: ns per item = ns per channel-sample.
BENCHMARK (halfBandStages16xUpDown<true>)->Name ("HalfBandStages16xUpDown/sse");
BENCHMARK (halfBandStages16xUpDown<false>)->Name ("HalfBandStages16xUpDown/scalar");
BENCHMARK (hiirUpThenDown)->Name ("HiirUpsamplerThenDownsampler");
BENCHMARK (halfBandStage<SPKit::HalfBandUpsampler2x, 16, 1>)->Name ("HalfBandStage/up16");
BENCHMARK (halfBandStage<SPKit::HalfBandUpsampler2x, 8, 2>)->Name ("HalfBandStage/up8");
BENCHMARK (halfBandStage<SPKit::HalfBandUpsampler2x, 4, 4>)->Name ("HalfBandStage/up4");
BENCHMARK (halfBandStage<SPKit::HalfBandUpsampler2x, 2, 8>)->Name ("HalfBandStage/up2");
BENCHMARK (halfBandStage<SPKit::HalfBandDownsampler2x, 2, 8>)->Name ("HalfBandStage/down2");
BENCHMARK (halfBandStage<SPKit::HalfBandDownsampler2x, 4, 4>)->Name ("HalfBandStage/down4");
BENCHMARK (halfBandStage<SPKit::HalfBandDownsampler2x, 8, 2>)->Name ("HalfBandStage/down8");
BENCHMARK (halfBandStage<SPKit::HalfBandDownsampler2x, 16, 1>)->Name ("HalfBandStage/down16");
