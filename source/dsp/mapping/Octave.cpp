#include "dsp/mapping/Octave.h"
#include "dsp/graph/SameValue.h"

#include <cmath>

namespace SPKit
{

void Octave::setRange (float octaves)
{
    range = octaves;
}

void Octave::process (float* buffer, int n)
{
    Base::process (buffer, n);

    const float octavesPerUnit = range * 0.5f;

    float exponent = lastExponent, ratio = lastRatio;

    for (int i = 0; i < n; ++i)
    {
        const float x = buffer[i] * octavesPerUnit;

        if (! isSameValue (x, exponent))
        {
            exponent = x;
            ratio = std::exp2 (x);
        }

        buffer[i] = ratio;
    }

    lastExponent = exponent;
    lastRatio = ratio;
}

}
