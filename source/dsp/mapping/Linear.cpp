#include "dsp/mapping/Linear.h"

namespace SPKit
{

void Linear::setCoeffs (float newA, float newB)
{
    a = newA;
    b = newB;
}

void Linear::process (float* buffer, int n)
{
    Base::process (buffer, n);

    for (int i = 0; i < n; ++i)
        buffer[i] = a * buffer[i] + b;
}

void SmoothLinear::setTime (float seconds)
{
    smoothing.set (seconds, samplingRate);
}

float SmoothLinear::getTime() const
{
    return smoothing.getTime();
}

void SmoothLinear::process (float* buffer, int n)
{
    Base::process (buffer, n);
    const float coefficient = smoothing.getCoefficient();

    for (int i = 0; i < n; ++i)
    {
        currentA = (a - currentA) * coefficient + currentA;
        currentB = (b - currentB) * coefficient + currentB;
        buffer[i] = currentA * buffer[i] + currentB;
    }
}

void SmoothLinear::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    setTime (smoothing.getTime());
}

void SmoothLinear::reset()
{
    currentA = a;
    currentB = b;
}

}
