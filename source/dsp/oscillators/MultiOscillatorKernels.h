#pragma once

// Small pieces shared by the scalar and the four-wide loops of MultiOscillator. Both perform
// the same single-precision operations in the same order (the voices' contributions are added
// to each channel one voice after another), so they agree sample for sample.

#include <emmintrin.h>
#include <xmmintrin.h>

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
inline void gather (const float* table, const int* j0, const int* j1, __m128& atLower, __m128& atUpper)
{
    atLower = _mm_setr_ps (table[j0[0]], table[j0[1]], table[j0[2]], table[j0[3]]);
    atUpper = _mm_setr_ps (table[j1[0]], table[j1[1]], table[j1[2]], table[j1[3]]);
}

/** The same when j1 = j0 + 1 in every lane: one 8-byte load per lane. */
inline void gatherPairs (const float* table, const int* j0, __m128& atLower, __m128& atUpper)
{
    const __m128i pairs01 = _mm_unpacklo_epi64 (_mm_loadu_si64 (table + j0[0]), _mm_loadu_si64 (table + j0[1]));
    const __m128i pairs23 = _mm_unpacklo_epi64 (_mm_loadu_si64 (table + j0[2]), _mm_loadu_si64 (table + j0[3]));
    atLower = _mm_shuffle_ps (_mm_castsi128_ps (pairs01), _mm_castsi128_ps (pairs23), _MM_SHUFFLE (2, 0, 2, 0));
    atUpper = _mm_shuffle_ps (_mm_castsi128_ps (pairs01), _mm_castsi128_ps (pairs23), _MM_SHUFFLE (3, 1, 3, 1));
}

/** One step of the one-pole level smoothing. */
inline float smooth (float target, float smoothed, float coefficient)
{
    return (target - smoothed) * coefficient + smoothed;
}
} // namespace MultiOscillatorKernels
} // namespace SPKit
