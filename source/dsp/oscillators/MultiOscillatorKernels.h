#pragma once

// Small pieces shared by the scalar and the four-wide loops of MultiOscillator. Both perform
// the same single-precision operations in the same order (the voices' contributions are added
// to each channel one voice after another), so they agree sample for sample.

#include "dsp/simd/Vector.h"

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
