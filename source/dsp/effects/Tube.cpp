// Single-precision arithmetic in the shaper's own order of operations; the four-lane path computes
// exactly the same expression per lane, so both paths agree bit for bit.

#include "dsp/effects/Tube.h"

#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define VELMORA_TUBE_SSE 1
#else
#define VELMORA_TUBE_SSE 0
#endif

namespace SPKit
{

namespace
{
/** The input is shifted by sqrt 2, so the parabola has slope sqrt 2 at 0 and its lowest point, -1,
    at x = -sqrt 2. */
constexpr float kSqrt2 = 1.4142135f;

/** Centre of the soft ceiling: the ceiling meets the parabola at 0.7, 0.8 and 0.9. */
constexpr float kCeilingCentre = 0.8f;

/** Steepness of the ceiling's sigmoid, applied as two factors. */
constexpr float kCeilingSteepness = 5.0f;
constexpr float kCeilingSteepness2 = 2.0f;

/** Width of the ceiling: it runs between 0.6 and 1.0. */
constexpr float kCeilingWidth = 0.2f;

/** Largest sigmoid argument used. Beyond about 400 the sigmoid is exactly 1 in single precision,
    while beyond 1e12 its products overflow to a NaN; capping it changes no finite result. */
constexpr float kSigmoidArgumentLimit = 1.0e4f;
}

float Tube::shape (float x) noexcept
{
    const float shifted = x + kSqrt2;
    const float u = 0.5f * (shifted * shifted) - 1.0f;
    float v = (u - kCeilingCentre) * kCeilingSteepness * kCeilingSteepness2;

    // The lowest u is -1, so v only needs a cap from above; a NaN becomes the cap, as in the
    // vector minimum.
    v = v < kSigmoidArgumentLimit ? v : kSigmoidArgumentLimit;

    const float v2 = v * v + 2.0f;
    const float absV = std::abs (v);
    const float w = v * v2 / (absV * v2 + 3.0f);
    const float s = kCeilingWidth * w + kCeilingCentre;

    // Written as the vector minimum works: the second operand wins unless the first is smaller.
    return u < s ? u : s;
}

void Tube::shapeScalar (float* buffer, int n) noexcept
{
    const int end = (n / 4) * 4;

    for (int i = 0; i < end; ++i)
        buffer[i] = shape (buffer[i]);
}

void Tube::shapeVector (float* buffer, int n) noexcept
{
#if VELMORA_TUBE_SSE
    const __m128 sqrt2 = _mm_set1_ps (kSqrt2);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 three = _mm_set1_ps (3.0f);
    const __m128 centre = _mm_set1_ps (kCeilingCentre);
    const __m128 steepness = _mm_set1_ps (kCeilingSteepness);
    const __m128 steepness2 = _mm_set1_ps (kCeilingSteepness2);
    const __m128 width = _mm_set1_ps (kCeilingWidth);
    const __m128 limit = _mm_set1_ps (kSigmoidArgumentLimit);
    const __m128 signMask = _mm_set1_ps (-0.0f);

    for (int i = 0; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (buffer + i);
        const __m128 shifted = _mm_add_ps (x, sqrt2);
        const __m128 u = _mm_sub_ps (_mm_mul_ps (half, _mm_mul_ps (shifted, shifted)), one);
        __m128 v = _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (u, centre), steepness), steepness2);
        v = _mm_min_ps (v, limit);

        const __m128 v2 = _mm_add_ps (_mm_mul_ps (v, v), two);
        const __m128 absV = _mm_andnot_ps (signMask, v);
        const __m128 w = _mm_div_ps (_mm_mul_ps (v, v2), _mm_add_ps (_mm_mul_ps (absV, v2), three));
        const __m128 s = _mm_add_ps (_mm_mul_ps (width, w), centre);

        _mm_storeu_ps (buffer + i, _mm_min_ps (u, s));
    }
#else
    shapeScalar (buffer, n);
#endif
}

void Tube::process (float* buffer, int n)
{
    Base::process (buffer, n);
    shapeVector (buffer, n);
}

}
