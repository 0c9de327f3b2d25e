#include "dsp/mapping/Gain.h"

namespace SPKit
{

void Gain::setGain (float newGain)
{
    gain = newGain;
}

float Gain::getGain() const
{
    return gain;
}

void Gain::process (float* buffer, int n)
{
    Base::process (buffer, n);

    // Per-sample values live in locals throughout the kit: the compiler cannot tell the samples
    // written through buffer from a unit's own float members, and would reload those every sample.
    const float g = gain;

    for (int i = 0; i < n; ++i)
        buffer[i] = buffer[i] * g;
}

void SmoothGain::setTime (float seconds)
{
    smoothing.set (seconds, samplingRate);
}

float SmoothGain::getTime() const
{
    return smoothing.getTime();
}

void SmoothGain::process (float* buffer, int n)
{
    Base::process (buffer, n);
    const float coefficient = smoothing.getCoefficient();
    const float target = gain;
    float current = currentGain;
    int i = 0;

    for (; i < n; ++i)
    {
        const float next = smoothingStep (current, target, coefficient);

        if (isSameValue (next, current))
            break;

        current = next;
        buffer[i] = buffer[i] * current;
    }

    // Settled: every further step gives the same gain.
    for (; i < n; ++i)
        buffer[i] = buffer[i] * current;

    currentGain = current;
}

void SmoothGain::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    setTime (smoothing.getTime());
}

void SmoothGain::reset()
{
    currentGain = gain;
}

}
