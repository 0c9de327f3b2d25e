#include "dsp/mapping/Clip.h"

namespace SPKit
{

void Clip::setClip (float newLow, float newHigh)
{
    low = newLow;
    high = newHigh;
}

void Clip::process (float* buffer, int n)
{
    Base::process (buffer, n);
    const float lowest = low, highest = high;

    for (int i = 0; i < n; ++i)
    {
        const float x = buffer[i];
        buffer[i] = lowest > x ? lowest : (x > highest ? highest : x);
    }
}

bool Clip::invariant() const
{
    return true;
}

}
