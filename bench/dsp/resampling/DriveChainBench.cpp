#include "dsp/filters/BiQuad.h"
#include "dsp/resampling/HiirDownsampler.h"
#include "dsp/resampling/HiirUpsampler.h"
#include "dsp/effects/Tube.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>
#include <xmmintrin.h>

namespace
{

// The voice's largest chunk, at the output rate.
const int CHUNK = 256;
const float SAMPLE_RATE = 44100.0f;
// The drive's pre-filter is a low pass at this share of the output rate.
const float PRE_FILTER_SHARE = 0.4f;

/** A loud sine standing for the amplitude stage that feeds the drive, played from a
    precomputed cycle so that the benchmark times the drive alone. */
class DriveSource : public SPKit::Base
{
public:
    DriveSource()
    {
        for (size_t i = 0; i < cycle.size(); ++i)
            cycle[i] = 2.0f * std::sin (6.2831853f * (float) i / (float) cycle.size());
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            buffer[i] = cycle[position];

            // A compare instead of a 64-bit remainder, which alone would cost about 3 ns a sample.
            if (++position == cycle.size())
                position = 0;
        }
    }

private:
    std::vector<float> cycle = std::vector<float> (100);
    size_t position = 0;
};

/** One channel of the drive as the voice links it: pre-filter, 16x up, tube at 16x, 16x down. */
void driveChainPerChannel (benchmark::State& state)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);

    DriveSource source;
    SPKit::BiQuad preFilter;
    SPKit::HiirUpsampler up;
    SPKit::Tube tube;
    SPKit::HiirDownsampler down;

    preFilter.setInput (&source);
    up.setInput (&preFilter);
    tube.setInput (&up);
    down.setInput (&tube);
    down.setSamplingRate (SAMPLE_RATE);
    preFilter.setType (0);
    preFilter.setFrequency (PRE_FILTER_SHARE * SAMPLE_RATE);

    std::vector<float> buffer (CHUNK);

    for (auto _ : state)
    {
        down.process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
    }

    state.SetItemsProcessed (state.iterations() * CHUNK);
}

}

BENCHMARK (driveChainPerChannel);
