#pragma once

// Helpers shared by the DSP tests: a denormal guard, producer units that record how they are
// pulled, and level measurements.

#include "dsp/graph/Base.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdint>
#include <cstring>
#include <vector>

#if ! defined(__aarch64__)
#include <xmmintrin.h>
#endif

namespace SPKitTest
{

constexpr double kTwoPi = 6.283185307179586;

/** A small deterministic generator (a linear congruence), so that every run sees the same
    settings; equal seeds give equal streams. */
struct LcgRandom
{
    uint32_t state;

    float uniform (float low, float high)
    {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * ((float) (state >> 8) / 16777216.0f);
    }

    int below (int n)
    {
        return (int) uniform (0.0f, (float) n);
    }

    bool chance (float p)
    {
        return uniform (0.0f, 1.0f) < p;
    }
};

/** Fills in[0] and in[1] with n samples in [-1, 1) and points the sources of both channels
    of each given pair of channels (each with a member source taking setSource) at them. */
template <typename... ChannelPairs>
void feedRandomStereoBlock (LcgRandom& random, std::vector<float> (&in)[2], int n, ChannelPairs&... pairs)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        in[ch].resize ((size_t) n);

        for (auto& x : in[ch])
            x = random.uniform (-1.0f, 1.0f);

        (pairs[ch].source.setSource (in[ch].data(), n), ...);
    }
}

/** The same linear congruence as LcgRandom behind a constructor, whose below() takes the
    remainder of the top bits instead of scaling them: the older checksums' settings come from it. */
class SeededRandom
{
public:
    explicit SeededRandom (uint32_t seed)
        : state (seed)
    {
    }

    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }

    float uniform (float low, float high)
    {
        return low + (high - low) * ((float) (next() >> 8) / 16777216.0f);
    }

    int below (int n)
    {
        return (int) ((next() >> 8) % (uint32_t) n);
    }

    bool chance (float p)
    {
        return uniform (0.0f, 1.0f) < p;
    }

private:
    uint32_t state;
};

/** FNV-1a over the bit pattern of every sample: equal sums mean bit-identical output. */
struct SampleChecksum
{
    void add (const float* samples, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
            {
                value ^= (bits >> (8 * byte)) & 0xffu;
                value *= 1099511628211ull;
            }
        }
    }

    uint64_t value = 14695981039346656037ull;
};

/** Turns on flush-to-zero and denormals-are-zero for its lifetime, as the audio block does
    (on arm64 one bit of the floating-point control register does both). */
class ScopedFlushToZero
{
public:
    ScopedFlushToZero()
        : savedMode (readMode())
    {
        writeMode (savedMode | kFlushToZero);
    }

    ~ScopedFlushToZero()
    {
        writeMode (savedMode);
    }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
#if defined(__aarch64__)
    static constexpr uint64_t kFlushToZero = uint64_t (1) << 24;

    static uint64_t readMode()
    {
        uint64_t mode;
        asm volatile("mrs %0, fpcr"
                     : "=r"(mode));
        return mode;
    }

    static void writeMode (uint64_t mode)
    {
        asm volatile("msr fpcr, %0"
                     :
                     : "r"(mode));
    }

    uint64_t savedMode;
#else
    static constexpr unsigned int kFlushToZero = 0x8040; // flush-to-zero and denormals-are-zero

    static unsigned int readMode()
    {
        return _mm_getcsr();
    }

    static void writeMode (unsigned int mode)
    {
        _mm_setcsr (mode);
    }

    unsigned int savedMode;
#endif
};

/** A source that outputs a constant and records its pulls: their number, their sizes and, if a
    log is given, its own place in the order of pulls across several producers. */
class ConstantSource : public SPKit::Base
{
public:
    explicit ConstantSource (float valueToOutput = 0.0f, std::vector<const ConstantSource*>* pullLog = nullptr)
        : value (valueToOutput)
        , log (pullLog)
    {
    }

    void process (float* buffer, int n) override
    {
        ++pullCount;
        pullSizes.push_back (n);

        if (log != nullptr)
            log->push_back (this);

        for (int i = 0; i < n; ++i)
            buffer[i] = value;
    }

    void setOutput (SPKit::Processor* p) override
    {
        consumers.push_back (p);
    }

    void setSamplingRate (float hz) override
    {
        ++rateCallCount;
        Base::setSamplingRate (hz);
    }

    float value;
    int pullCount = 0;
    int rateCallCount = 0;
    std::vector<int> pullSizes;
    std::vector<SPKit::Processor*> consumers;

private:
    std::vector<const ConstantSource*>* log;
};

/** A source that outputs its values one after another, then repeats the last one. */
class SequenceSource : public SPKit::Base
{
public:
    explicit SequenceSource (std::vector<float> valuesToOutput)
        : values (std::move (valuesToOutput))
    {
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            buffer[i] = values.empty() ? 0.0f : values[std::min (position, values.size() - 1)];
            ++position;
        }
    }

    std::vector<float> values;
    size_t position = 0;
};

/** A sine source at its own sampling rate (the rate its consumer hands it). */
class SineSource : public SPKit::Base
{
public:
    explicit SineSource (double frequencyHz, float amplitudeToOutput = 1.0f)
        : frequency (frequencyHz)
        , amplitude (amplitudeToOutput)
    {
    }

    void process (float* buffer, int n) override
    {
        const double step = kTwoPi * frequency / (double) samplingRate;

        for (int i = 0; i < n; ++i)
        {
            buffer[i] = amplitude * (float) std::sin (phase);
            phase = std::fmod (phase + step, kTwoPi);
        }
    }

    void reset() override
    {
        phase = 0.0;
    }

    double frequency;
    float amplitude;
    double phase = 0.0;
};

/** Fills n samples of a sine of the given frequency and rate. */
inline std::vector<float> makeSine (double frequencyHz, double sampleRate, int n, float amplitude = 1.0f)
{
    std::vector<float> samples ((size_t) n);

    for (int i = 0; i < n; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (kTwoPi * frequencyHz * i / sampleRate);

    return samples;
}

/** Root-mean-square level of n samples. */
inline double rms (const float* samples, int n)
{
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += (double) samples[i] * samples[i];

    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

inline double rms (const std::vector<float>& samples)
{
    return rms (samples.data(), (int) samples.size());
}

/** A linear gain in decibels; silence comes out as -300 dB rather than minus infinity. */
inline double toDecibels (double gain)
{
    return gain > 1.0e-15 ? 20.0 * std::log10 (gain) : -300.0;
}

/** True when every sample is a finite number. */
inline bool allFinite (const float* samples, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}

inline bool allFinite (const std::vector<float>& samples)
{
    return allFinite (samples.data(), (int) samples.size());
}

}
