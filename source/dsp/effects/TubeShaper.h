#pragma once

// The shaper's arithmetic for any vector type of the vector layer: single precision in the
// shaper's own order of operations, so every lane equals Tube::shape bit for bit.

#include "dsp/simd/Vector.h"

namespace SPKit
{
namespace TubeShaper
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

/** Below this the parabola is always under the ceiling, which never falls below 0.6 (w >= -1). */
constexpr float kBelowCeiling = 0.5f;

/** The parabola in every lane of x. */
template <typename V>
inline V parabola (V x)
{
    const V shifted = x + V (kSqrt2);
    return V (0.5f) * (shifted * shifted) - V (1.0f);
}

/** Parabola values farther than kSaturationDistance from kSaturationCentre lie below the
    ceiling (u < 0.5, where the shaper's output is the parabola itself) or deep in saturation
    (u > 24, where the sigmoid's argument passes 232 and the ceiling's operations round to exactly 1
    from 223.63361 on, while the parabola lies far above it). Both ends are exact in single
    precision, and the rounded distance passes the test only where the exact one does. */
constexpr float kSaturationCentre = 12.25f;
constexpr float kSaturationDistance = 11.75f;

/** The soft ceiling applied to the parabola u in every lane. */
template <typename V>
inline V ceiling (V u)
{
    V v = (u - V (kCeilingCentre)) * V (kCeilingSteepness) * V (kCeilingSteepness2);

    // The lowest u is -1, so v only needs a cap from above; a NaN becomes the cap.
    v = Simd::minSecondWins (v, V (kSigmoidArgumentLimit));

    const V v2 = v * v + V (2.0f);
    const V w = Simd::divide (v * v2, Simd::absolute (v) * v2 + V (3.0f));
    const V s = V (kCeilingWidth) * w + V (kCeilingCentre);

    // The second operand wins unless the first is smaller.
    return Simd::minSecondWins (u, s);
}

/** The shaper in every lane of x. When every lane of the parabola lies below the ceiling, the
    minimum is the parabola itself, and the ceiling (with its division) is not computed. */
template <typename V>
inline V shapeLanes (V x)
{
    const V u = parabola (x);

    if (Simd::allLess (u, V (kBelowCeiling)))
        return u;

    return ceiling (u);
}

/** Vectors the block shaper decides on together: a test per vector would be mispredicted
    wherever the signal hovers about the ceiling. */
constexpr int kVectorsPerDecision = 4;

/** Shapes the first n samples of buffer in place, as many at a time as V has lanes; n must be a
    multiple of that. Where every lane of a few vectors lies below the ceiling or deep in
    saturation, their ceilings (and divisions) are not computed. */
template <typename V>
inline void shapeBlock (float* buffer, int n)
{
    constexpr int width = Simd::Lanes<V>::count;
    constexpr int group = kVectorsPerDecision * width;
    int i = 0;

    for (; i + group <= n; i += group)
    {
        V u[kVectorsPerDecision];
        bool belowOrSaturated = true;

        for (int k = 0; k < kVectorsPerDecision; ++k)
        {
            u[k] = parabola (Simd::load<V> (buffer + i + k * width, 4));
            const V distance = Simd::absolute (u[k] - V (kSaturationCentre));
            belowOrSaturated = belowOrSaturated & Simd::allLess (V (kSaturationDistance), distance);
        }

        // Below the ceiling the minimum with 1 is the parabola; in saturation it is the ceiling, 1.
        for (int k = 0; k < kVectorsPerDecision; ++k)
            Simd::store (belowOrSaturated ? Simd::minSecondWins (u[k], V (1.0f)) : ceiling (u[k]), buffer + i + k * width, 4);
    }

    for (; i + width <= n; i += width)
        Simd::store (shapeLanes (Simd::load<V> (buffer + i, 4)), buffer + i, 4);
}
} // namespace TubeShaper
} // namespace SPKit
