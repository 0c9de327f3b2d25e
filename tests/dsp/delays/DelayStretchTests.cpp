// The stereo delay's vector stretches must give exactly the samples of their lane-by-lane
// reference, for every stretch length and for values that are huge, tiny or not numbers.

#include "dsp/DspTestUtils.h"
#include "dsp/delays/DelayStretches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace SPKit;

namespace
{
/** Random floats, now and then one of the values that trip up vector code. */
std::vector<float> randomSamples (uint32_t& state, int n)
{
    const float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e-40f, -0.0f, 3.0e38f };
    std::vector<float> samples ((size_t) n);

    for (auto& x : samples)
    {
        state = state * 1664525u + 1013904223u;
        const float u = (float) (state >> 8) / 16777216.0f;
        x = (state & 0xf) == 0 ? odd[(state >> 4) % 6] : 40.0f * u - 20.0f;
    }

    return samples;
}

/** The same bits, or both not a number: which of two NaNs a sum passes on depends on the
    order the compiler gives its operands, which C++ leaves open. */
bool sameSample (float x, float y)
{
    return (std::isnan (x) && std::isnan (y)) || std::memcmp (&x, &y, sizeof (float)) == 0;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), sameSample);
}
} // namespace

TEST (DelayStretches, VectorStretchesMatchTheScalarReference)
{
    const SPKitTest::ScopedFlushToZero ftz;
    uint32_t state = 5;

    for (int run = 0; run <= 41; ++run)
    {
        for (const float level : { 0.25f, -1.5f, 0.0f })
        {
            const auto a = randomSamples (state, run), b = randomSamples (state, run);
            std::vector<float> toA ((size_t) run), toB ((size_t) run), refA ((size_t) run), refB ((size_t) run);

            DelayStretches::crossFeed<Simd::Float4> (a.data(), b.data(), toA.data(), toB.data(), level, run);
            DelayStretches::crossFeed<Simd::ScalarLanes<4>> (a.data(), b.data(), refA.data(), refB.data(), level, run);
            EXPECT_TRUE (sameBits (toA, refA) && sameBits (toB, refB)) << "cross-feed, run " << run;

            DelayStretches::feedBack<Simd::Float4> (a.data(), b.data(), toA.data(), level, run);
            DelayStretches::feedBack<Simd::ScalarLanes<4>> (a.data(), b.data(), refA.data(), level, run);
            EXPECT_TRUE (sameBits (toA, refA)) << "feedback, run " << run;

            // The reference itself is the plain expression.
            for (int k = 0; k < run; ++k)
            {
                const float expected = a[(size_t) k] + level * b[(size_t) k];
                EXPECT_TRUE (sameSample (refA[(size_t) k], expected)) << "run " << run << ", sample " << k;
            }
        }
    }
}
