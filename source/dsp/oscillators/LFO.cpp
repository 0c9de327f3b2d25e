#include "dsp/oscillators/LFO.h"

#include <cmath>

namespace SPKit
{

namespace
{
constexpr float pi = 3.1415927f;
}

float LFO::coefficientFor (float f) const
{
    // 2 sin (pi f / sr) makes the recursion turn at exactly f Hz.
    return 2.0f * sinf ((f * pi) / samplingRate);
}

void LFO::process (float* buffer, int n)
{
    inputControl (n);
    const bool hasFrequencyInput = getFrequencyInput() != nullptr;
    const float* control = getControlValues();

    // The recursion's state in locals, so that it stays in registers while buffer is written.
    float out = x, quadrature = y, turn = coefficient;

    for (int i = 0; i < n; ++i)
    {
        if (hasFrequencyInput && i % kControlRateFactor == 0)
        {
            setFrequency (control[i]);
            turn = coefficient;
        }

        out = out - turn * quadrature;
        quadrature = turn * out + quadrature;
        buffer[i] = out;
    }

    x = out;
    y = quadrature;
}

void LFO::setSamplingRate (float hz)
{
    Oscillator::setSamplingRate (hz);
    coefficient = coefficientFor (frequency);
}

void LFO::reset()
{
    coefficient = coefficientFor (frequency);
    x = 1.0f;
    y = 0.0f;
}

void LFO::setFrequency (float f)
{
    frequency = f;
    coefficient = coefficientFor (f);
}

} // namespace SPKit
