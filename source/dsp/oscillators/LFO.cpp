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

LFO::FourWide::FourWide (LFO* const modulators[4])
    : lfos (modulators)
    , coefficients ({ modulators[0]->coefficient, modulators[1]->coefficient, modulators[2]->coefficient, modulators[3]->coefficient })
    , xs ({ modulators[0]->x, modulators[1]->x, modulators[2]->x, modulators[3]->x })
    , ys ({ modulators[0]->y, modulators[1]->y, modulators[2]->y, modulators[3]->y })
{
}

LFO::FourWide::~FourWide()
{
    alignas (16) float xOut[4];
    alignas (16) float yOut[4];
    xs.store_aligned (xOut);
    ys.store_aligned (yOut);

    for (int k = 0; k < 4; ++k)
    {
        lfos[k]->x = xOut[k];
        lfos[k]->y = yOut[k];
    }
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
