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

    for (int i = 0; i < n; ++i)
        buffer[i] = buffer[i] * gain;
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

    for (int i = 0; i < n; ++i)
    {
        currentGain = (gain - currentGain) * coefficient + currentGain;
        buffer[i] = buffer[i] * currentGain;
    }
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
