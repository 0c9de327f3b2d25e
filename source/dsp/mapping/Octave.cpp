#include "dsp/mapping/Octave.h"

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

    for (int i = 0; i < n; ++i)
        buffer[i] = std::exp2 (buffer[i] * octavesPerUnit);
}

}
