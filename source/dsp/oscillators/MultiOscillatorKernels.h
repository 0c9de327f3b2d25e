#pragma once

// Small pieces shared by the scalar and the four-wide loops of MultiOscillator. Both perform
// the same single-precision operations in the same order (the voices' contributions are added
// to each channel one voice after another), so they agree sample for sample.

#include "dsp/simd/Vector.h"

#include <cstring>

namespace SPKit
{
namespace MultiOscillatorKernels
{
constexpr float vibratoDepth = 0.3f;     // of a cycle, at vibrato level 1
constexpr float spreadSoftening = 0.2f;  // keeps the depth spread finite near spread 0
constexpr float spreadDivisor = 3.0f;    // voice 4 loses at most a third of its depth per unit of spread q
constexpr float fundamentalScale = 0.5f; // the sine fundamental at level 1 peaks at 0.5

/** The interpolated value between table[j0] and table[j1] at fraction u. */
inline float readTable (const float* table, int j0, int j1, float u)
{
    return (table[j1] - table[j0]) * u + table[j0];
}

/** The table samples at j0 (first result) and j1 (second) of four lanes. */
inline void gather (const float* table, const int* j0, const int* j1, Simd::Float4& atLower, Simd::Float4& atUpper)
{
    atLower = Simd::Float4 ({ table[j0[0]], table[j0[1]], table[j0[2]], table[j0[3]] });
    atUpper = Simd::Float4 ({ table[j1[0]], table[j1[1]], table[j1[2]], table[j1[3]] });
}

/** The same when j1 = j0 + 1 in every lane: one 8-byte load per lane. */
inline void gatherPairs (const float* table, const int* j0, Simd::Float4& atLower, Simd::Float4& atUpper)
{
    using Pairs = xsimd::batch<double, Simd::Arch4>;
    double pair[4];

    for (int lane = 0; lane < 4; ++lane)
        std::memcpy (pair + lane, table + j0[lane], sizeof (double));

    const auto pairs01 = xsimd::bitwise_cast<Simd::Float4> (Pairs ({ pair[0], pair[1] }));
    const auto pairs23 = xsimd::bitwise_cast<Simd::Float4> (Pairs ({ pair[2], pair[3] }));
    atLower = Simd::shuffle<0, 2, 0, 2> (pairs01, pairs23);
    atUpper = Simd::shuffle<1, 3, 1, 3> (pairs01, pairs23);
}

/** Rows r0 to r3 turned into columns: lane j of result k is lane k of row j. */
inline void transpose (Simd::Float4& r0, Simd::Float4& r1, Simd::Float4& r2, Simd::Float4& r3)
{
    const auto low01 = Simd::shuffle<0, 1, 0, 1> (r0, r1);
    const auto high01 = Simd::shuffle<2, 3, 2, 3> (r0, r1);
    const auto low23 = Simd::shuffle<0, 1, 0, 1> (r2, r3);
    const auto high23 = Simd::shuffle<2, 3, 2, 3> (r2, r3);
    r0 = Simd::shuffle<0, 2, 0, 2> (low01, low23);
    r1 = Simd::shuffle<1, 3, 1, 3> (low01, low23);
    r2 = Simd::shuffle<0, 2, 0, 2> (high01, high23);
    r3 = Simd::shuffle<1, 3, 1, 3> (high01, high23);
}

/** One step of the one-pole level smoothing. */
inline float smooth (float target, float smoothed, float coefficient)
{
    return (target - smoothed) * coefficient + smoothed;
}
} // namespace MultiOscillatorKernels
} // namespace SPKit
