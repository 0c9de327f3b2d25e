#include "dsp/effects/StereoDrive.h"
#include "dsp/effects/Tube.h"
#include "dsp/filters/BiQuad.h"
#include "dsp/resampling/HiirDownsampler.h"
#include "dsp/resampling/HiirUpsampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{

// The voice's largest chunk, at the output rate.
const int CHUNK = 256;
const float SAMPLE_RATE = 48000.0f;
// The drive's pre-filter is a low pass at this share of the output rate.
const float PRE_FILTER_SHARE = 0.4f;

void flushDenormals()
{
#if defined(__x86_64__)
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
}

/** A loud sine standing for the amplitude stage that feeds the drive, played from a
    precomputed cycle so that the benchmark times the drive alone. */
class DriveSource : public SPKit::Base
{
public:
    explicit DriveSource (float level = 2.0f)
    {
        for (size_t i = 0; i < cycle.size(); ++i)
            cycle[i] = level * std::sin (6.2831853f * (float) i / (float) cycle.size());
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

/** One channel of the drive from the single-channel units: pre-filter, 16x up, tube at 16x, 16x down. */
struct MonoDriveChain
{
    explicit MonoDriveChain (float level)
        : source (level)
    {
        preFilter.setInput (&source);
        up.setInput (&preFilter);
        tube.setInput (&up);
        down.setInput (&tube);
        down.setSamplingRate (SAMPLE_RATE);
        preFilter.setType (0);
        preFilter.setFrequency (PRE_FILTER_SHARE * SAMPLE_RATE);
    }

    DriveSource source;
    SPKit::BiQuad preFilter;
    SPKit::HiirUpsampler up;
    SPKit::Tube tube;
    SPKit::HiirDownsampler down;
};

void reportPerStereoSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * CHUNK);
    state.counters["ns_per_stereo_sample"] = benchmark::Counter ((double) state.iterations() * CHUNK,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Both channels, each through its own single-channel units. */
void driveChainChannelByChannel (benchmark::State& state)
{
    flushDenormals();

    MonoDriveChain left (2.0f), right (1.5f);
    std::vector<float> buffer (CHUNK);

    for (auto _ : state)
    {
        left.down.process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
        right.down.process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
    }

    reportPerStereoSample (state);
}

/** Both channels together through the stereo drive, fully wet, with the given kernel. */
void driveChainStereo (benchmark::State& state, SPKit::StereoDrive::Kernel kernel)
{
    if (! SPKit::StereoDrive::isAvailable (kernel))
    {
        state.SkipWithError ("this processor cannot run the kernel");
        return;
    }

    flushDenormals();

    DriveSource sources[] = { DriveSource (2.0f), DriveSource (1.5f) };
    SPKit::StereoDrive drive;

    for (int c = 0; c < 2; ++c)
    {
        drive.getChannel (c).setInput (&sources[c]);
        drive.getChannel (c).setSamplingRate (SAMPLE_RATE);
        drive.getPreFilter (c).setFrequency (PRE_FILTER_SHARE * SAMPLE_RATE);
    }

    drive.setKernel (kernel);
    std::vector<float> buffer (CHUNK);

    for (auto _ : state)
    {
        drive.getChannel (0).process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
        drive.getChannel (1).process (buffer.data(), CHUNK);
        benchmark::DoNotOptimize (buffer.data());
    }

    reportPerStereoSample (state);
}

}

BENCHMARK (driveChainChannelByChannel);
BENCHMARK_CAPTURE (driveChainStereo, baseline, SPKit::StereoDrive::Kernel::baseline);
BENCHMARK_CAPTURE (driveChainStereo, avx2, SPKit::StereoDrive::Kernel::avx2);
