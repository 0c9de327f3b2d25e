/*
 * Turns a control signal into frequency ratios in place: Base::process runs first, then what it
 * leaves in the buffer is scaled and raised as a power of two, with the latest exponent and ratio
 * remembered between calls.
 */
#include "dsp/mapping/Octave.h"
#include "dsp/graph/SameValue.h"
#include "dsp/simd/Vector.h"

#include <cmath>

namespace SPKit
{

void Octave::setRange (float octaves)
{
    // The remembered pair stays valid, because it is keyed on the product of sample and range.
    range = octaves;
}

void Octave::process (float* buffer, int n)
{
    Base::process (buffer, n);

    using Simd::Float4;
    using Bits4 = xsimd::batch<int32_t, Simd::Arch4>;

    // With range 2, an input of 1 gives exponent 1 and ratio 2; -1 gives 0.5.
    const float octavesPerUnit = range * 0.5f;
    const Float4 scale (octavesPerUnit);

    float exponent = lastExponent, ratio = lastRatio;

    const auto mapOne = [&] (int i)
    {
        const float x = buffer[i] * octavesPerUnit;

        if (! isSameValue (x, exponent))
        {
            exponent = x;
            ratio = std::exp2 (x);
        }

        buffer[i] = ratio;
    };

    int i = 0;

    // A held exponent is mostly what arrives: four samples whose products all have its bits
    // take its ratio at once.
    for (; i + 4 <= n; i += 4)
    {
        const Float4 x = Float4::load_unaligned (buffer + i) * scale;

        if (xsimd::all (xsimd::bitwise_cast<Bits4> (x) == xsimd::bitwise_cast<Bits4> (Float4 (exponent))))
        {
            Float4 (ratio).store_unaligned (buffer + i);
            continue;
        }

        for (int j = i; j < i + 4; ++j)
            mapOne (j);
    }

    for (; i < n; ++i)
        mapOne (i);

    // Lets the next block start with the held ratio.
    lastExponent = exponent;
    lastRatio = ratio;
}

}
