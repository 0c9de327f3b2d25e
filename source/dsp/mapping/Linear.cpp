/*
 * Applies a slope and an offset to the pulled block in place; slope 2 and offset 1 turn 3 into 7.
 * The smoothed form keeps its own current pair across blocks, and setCoeffs moves only the targets
 * it steps toward.
 */
#include "dsp/mapping/Linear.h"
#include "dsp/graph/ScaleSamples.h"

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
    mapSamplesLinearly (buffer, 0, n, a, b);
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
    const float targetA = a, targetB = b;
    float slope = currentA, offset = currentB;
    int i = 0;

    for (; i < n; ++i)
    {
        const float nextSlope = smoothingStep (slope, targetA, coefficient);
        const float nextOffset = smoothingStep (offset, targetB, coefficient);

        // Both must have settled: while either still moves, the pair needs stepping. Sample i is
        // still unmapped here and falls to the constant pass.
        if (isSameValue (nextSlope, slope) && isSameValue (nextOffset, offset))
            break;

        slope = nextSlope;
        offset = nextOffset;
        buffer[i] = slope * buffer[i] + offset;
    }

    // Settled: every further step gives the same coefficients.
    mapSamplesLinearly (buffer, i, n, slope, offset);

    // The next block resumes the ramp from here, without a jump at the block boundary.
    currentA = slope;
    currentB = offset;
}

void SmoothLinear::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    // Must follow the base call, since setTime reads the stored rate.
    setTime (smoothing.getTime());
}

void SmoothLinear::reset()
{
    currentA = a;
    currentB = b;
}

}
