/*
 * Multiplies a buffer in place by a gain, applied either directly or through a one-pole glide that
 * carries its current value from block to block.
 */
#include "Gain.h"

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

    for (int i = 0; i < n; ++i)
        buffer[i] = buffer[i] * gain;
}

SmoothGain::SmoothGain()
    : coefficient (smoothingCoefficient (kDefaultSamplingRate, kDefaultSmoothingTime))
{
}

void SmoothGain::setTime (float seconds)
{
    time = seconds;
    coefficient = smoothingCoefficient (samplingRate, time);
}

float SmoothGain::getTime() const
{
    return time;
}

void SmoothGain::process (float* buffer, int n)
{
    Base::process (buffer, n);

    for (int i = 0; i < n; ++i)
    {
        // Moves a fixed share of the remaining distance per sample: with coefficient 0.25, a step
        // from 0 to 1 gives 0.25, then 0.4375.
        currentGain = (gain - currentGain) * coefficient + currentGain;
        buffer[i] = buffer[i] * currentGain;
    }
}

void SmoothGain::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    // Recomputes the coefficient, which depends on the rate; the time in seconds stays.
    setTime (time);
}

void SmoothGain::reset()
{
    // Jumps to the target, so the next block starts without a glide.
    currentGain = gain;
}

}
