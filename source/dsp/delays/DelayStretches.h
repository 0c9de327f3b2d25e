#pragma once

// The per-sample arithmetic of the stereo delay over a stretch of its lines between wraps, written
// once for any vector type of the kit's vector layer: Simd::Float4 runs it, Simd::ScalarLanes<4>
// is its lane-by-lane reference. One multiplication and one addition per sample, in that order,
// so every lane gives what the plain loop gives, bit for bit.

#include "dsp/simd/Vector.h"

namespace SPKit
{
namespace DelayStretches
{

/** toA[k] = a[k] + crossFeed * b[k] and toB[k] = b[k] + crossFeed * a[k] for k < run. The
    outputs must not overlap the inputs. */
template <typename V>
void crossFeed (const float* a, const float* b, float* toA, float* toB, float crossFeed, int run) noexcept
{
    const V share = Simd::broadcast<V> (&crossFeed, 0);
    int k = 0;

    for (; k + 4 <= run; k += 4)
    {
        const V x = Simd::load<V> (a + k, 0);
        const V y = Simd::load<V> (b + k, 0);
        Simd::store (x + share * y, toA + k, 0);
        Simd::store (y + share * x, toB + k, 0);
    }

    for (; k < run; ++k)
    {
        toA[k] = a[k] + crossFeed * b[k];
        toB[k] = b[k] + crossFeed * a[k];
    }
}

/** to[k] = mix[k] + feedback * work[k] for k < run. The output must not overlap the inputs. */
template <typename V>
void feedBack (const float* mix, const float* work, float* to, float feedback, int run) noexcept
{
    const V level = Simd::broadcast<V> (&feedback, 0);
    int k = 0;

    for (; k + 4 <= run; k += 4)
        Simd::store (Simd::load<V> (mix + k, 0) + level * Simd::load<V> (work + k, 0), to + k, 0);

    for (; k < run; ++k)
        to[k] = mix[k] + feedback * work[k];
}

} // namespace DelayStretches
} // namespace SPKit
