#include "dsp/oscillators/Squarewave.h"

namespace SPKit
{

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
}

void Squarewave::process (float* buffer, int n)
{
    inputControl (n);
    const bool hasFrequencyInput = getFrequencyInput() != nullptr;
    const float* control = getControlValues();

    for (int i = 0; i < n; ++i)
    {
        if (hasFrequencyInput && isControlSample())
            setFrequency (control[i]);

        phase = phase + increment;

        if (phase > pi && value == 1.0f)
        {
            value = -1.0f;
        }
        else if (phase > twoPi)
        {
            phase = phase - twoPi;
            value = 1.0f;
        }

        buffer[i] = value;
    }
}

void Squarewave::setSamplingRate (float hz)
{
    Oscillator::setSamplingRate (hz);
    increment = (frequency * twoPi) / samplingRate;
}

void Squarewave::setFrequency (float f)
{
    frequency = f;
    increment = (f * twoPi) / samplingRate;
}

void Squarewave::setPhase (float p)
{
    phase = p;
    value = p < pi ? 1.0f : -1.0f;
}

} // namespace SPKit
