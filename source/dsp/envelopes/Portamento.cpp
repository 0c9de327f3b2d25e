#include "dsp/envelopes/Portamento.h"

#include <cmath>

namespace SPKit
{

namespace
{
constexpr double msPerSecond = 1000.0;
constexpr double samplesPerStage = 3.5;                        // rate in samples divided among the stages
constexpr double shortestStage = 10.0;                         // samples added to every glide length
constexpr double poleDistance = 2.4;                           // p1 = 1 - poleDistance / length
constexpr double poleSpacing = 0.999;                          // each further pole is this much lower
constexpr double logPoleSpacing = -0.0010005003335835344;      // ln 0.999
constexpr double logPoleSpacingTwice = -0.0020010006671670687; // 2 ln 0.999
}

Portamento::Portamento()
{
    setRate (1.0f);
}

void Portamento::process (float* buffer, int n)
{
    Base::process (buffer, n);

    for (int i = 0; i < n; ++i)
    {
        const double x = buffer[i];
        s1 = s1 * p1 + x;
        s2 = s2 * p2 + x;
        s3 = s3 * p3 + x;
        lastOutput = (w1 * s1 + w2 * s2) + w3 * s3;
        buffer[i] = (float) lastOutput;
    }
}

void Portamento::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    setRate ((float) rate);
}

bool Portamento::invariant() const
{
    return true;
}

void Portamento::initialize (float value)
{
    seedStates (value);
}

void Portamento::setRate (float ms)
{
    rate = ms;

    // A negative (or NaN) time would put the first pole below 0.76 where its logarithm
    // stops existing; such a time glides like 0 ms.
    const double glideMs = rate >= 0.0 ? rate : 0.0;
    const double length = ((double) samplingRate * (glideMs / msPerSecond)) / samplesPerStage + shortestStage;

    p1 = -poleDistance / length + 1.0;
    p2 = p1 * poleSpacing;
    p3 = p2 * poleSpacing;

    // Scale the second difference so that a constant input comes out unchanged.
    const double l = std::log (p1);
    const double sum = (2.0 / (l + logPoleSpacing) + (-1.0 / (l + logPoleSpacingTwice))) - 1.0 / l;
    const double c = 1.0 / sum;
    w1 = c;
    w2 = -2.0 * c;
    w3 = c;

    seedStates (lastOutput);
}

float Portamento::getRate() const
{
    return (float) rate;
}

void Portamento::seedStates (double value)
{
    s1 = value / (1.0 - p1);
    s2 = value / (1.0 - p2);
    s3 = value / (1.0 - p3);
}

} // namespace SPKit
