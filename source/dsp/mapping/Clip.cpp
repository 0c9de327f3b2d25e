#include "dsp/mapping/Clip.h"

namespace SPKit
{

void Clip::setClip (float newLow, float newHigh)
{
    low = newLow;
    high = newHigh;
}

namespace
{
/** The clip of one sample: the bottom bound wins over the top one should they cross. Written as a
    minimum and a choice, which the compiler can take four samples at a time. */
inline float clipSample (float x, float lowest, float highest) noexcept
{
    const float belowTop = x > highest ? highest : x;
    return lowest > x ? lowest : belowTop;
}
}

void Clip::process (float* buffer, int n)
{
    Base::process (buffer, n);
    const float lowest = low, highest = high;
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const float s0 = clipSample (buffer[i], lowest, highest);
        const float s1 = clipSample (buffer[i + 1], lowest, highest);
        const float s2 = clipSample (buffer[i + 2], lowest, highest);
        const float s3 = clipSample (buffer[i + 3], lowest, highest);
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < n; ++i)
        buffer[i] = clipSample (buffer[i], lowest, highest);
}

bool Clip::invariant() const
{
    return true;
}

}
