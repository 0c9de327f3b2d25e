/*
 * Both units pull their input first, then scale the block in place. SmoothGain carries currentGain
 * from block to block and steps it per sample only until a step changes nothing.
 */
#include "dsp/mapping/Gain.h"
#include "dsp/graph/ScaleSamples.h"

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

    scaleSamples (buffer, 0, n, gain);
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

        // Leaves before sample i is touched, so the constant-gain pass below scales it exactly
        // once.
        if (isSameValue (next, current))
            break;

        current = next;
        buffer[i] = buffer[i] * current;
    }

    // Settled: every further step gives the same gain.
    scaleSamples (buffer, i, n, current);

    currentGain = current;
}

void SmoothGain::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    // The coefficient depends on the rate, so the same time is set again once the new rate is
    // stored.
    setTime (smoothing.getTime());
}

void SmoothGain::reset()
{
    currentGain = gain;
}

}
