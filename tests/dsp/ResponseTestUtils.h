#pragma once

// Helpers for the filter and effect tests: a rig that drives one unit with any signal through an
// input adapter, test signals, and a steady-state magnitude measurement.

#include "dsp/DspTestUtils.h"
#include "dsp/graph/InputAdapter.h"

#include <cstdint>
#include <vector>

namespace SPKitTest
{

/** Uniform white noise in [-amplitude, amplitude), the same sequence for the same seed. */
inline std::vector<float> makeNoise (int n, uint32_t seed = 1, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) n);
    uint32_t state = seed;

    for (auto& sample : samples)
    {
        state = state * 1664525u + 1013904223u;
        sample = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }

    return samples;
}

/** Drives one unit through an input adapter, in blocks like the voice pulls. */
class Rig
{
public:
    explicit Rig (SPKit::Processor& unitToDrive)
        : unit (unitToDrive)
    {
        unit.setInput (&source);
    }

    /** Pulls the unit once per block of blockSize samples over the whole input. */
    std::vector<float> run (const std::vector<float>& in, int blockSize = 256)
    {
        std::vector<float> out (in.size());

        for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min (in.size() - start, (size_t) blockSize);
            source.setSource (in.data() + start, n);
            unit.process (out.data() + start, n);
        }

        return out;
    }

    /** Steady-state level change in dB for a sine at hz: the second half of the run is measured
        against the same stretch of input. */
    double gainDb (double hz, double seconds = 1.0)
    {
        const double rate = unit.getSamplingRate();
        const int n = (int) (seconds * rate);
        const auto in = makeSine (hz, rate, n);
        const auto out = run (in);
        const int half = n / 2;
        return toDecibels (rms (out.data() + half, n - half) / rms (in.data() + half, n - half));
    }

    SPKit::InputAdapter source;
    SPKit::Processor& unit;
};

/** Largest magnitude among the samples. */
inline float peak (const std::vector<float>& samples)
{
    float largest = 0.0f;

    for (float sample : samples)
        largest = std::max (largest, std::abs (sample));

    return largest;
}

}
