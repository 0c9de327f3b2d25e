/*
 * Scales a block in place by a and adds b, once the base class has processed the buffer; the
 * smoothed variant glides both toward their targets.
 */
#include "Linear.h"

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

SmoothLinear::SmoothLinear()
    : coefficient (smoothingCoefficient (kDefaultSamplingRate, kDefaultSmoothingTime))
{
}

void SmoothLinear::setTime (float seconds)
{
    time = seconds;
    coefficient = smoothingCoefficient (samplingRate, time);
}

float SmoothLinear::getTime() const
{
    return time;
}

void SmoothLinear::process (float* buffer, int n)
{
    Base::process (buffer, n);

    for (int i = 0; i < n; ++i)
    {
        // Each sample covers a fixed share of the remaining distance: at coefficient 0.5, 0
        // heading for 1 gives 0.5, then 0.75.
        currentA = (a - currentA) * coefficient + currentA;
        currentB = (b - currentB) * coefficient + currentB;
        buffer[i] = currentA * buffer[i] + currentB;
    }
}

void SmoothLinear::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    // Recomputes the coefficient, which depends on the rate.
    setTime (time);
}

void SmoothLinear::reset()
{
    // Jumps to the targets, so no glide follows.
    currentA = a;
    currentB = b;
}

}
