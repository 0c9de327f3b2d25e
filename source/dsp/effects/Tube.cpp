// Single-precision arithmetic in the shaper's own order of operations; the four-lane path computes
// exactly the same expression per lane, so both paths agree bit for bit.

#include "dsp/effects/Tube.h"

#include "dsp/effects/TubeShaper.h"

#include <cmath>

namespace SPKit
{

using namespace TubeShaper;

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
    shapeBlock<Simd::Float4> (buffer, n);
}

void Tube::process (float* buffer, int n)
{
    Base::process (buffer, n);
    shapeVector (buffer, n);
}

}
