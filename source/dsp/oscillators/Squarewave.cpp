/*
 * Steps a phase in radians and flips a held level at pi and 2 pi, carrying both from one call to
 * the next.
 */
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

    // The wave's state in locals, so that it stays in registers while buffer is written.
    float position = phase, step = increment, level = value;

    for (int i = 0; i < n; ++i)
    {
        if (hasFrequencyInput && isControlSample())
        {
            setFrequency (control[i]);
            // setFrequency writes only the member, so without this reload the loop would keep the
            // old pitch until the next call.
            step = increment;
        }

        position = position + step;

        // The level test lets the fall happen once per cycle. From phase 0 with step 0.5, sample 7
        // reaches 3.5 and falls; sample 13 reaches 6.5, wraps to about 0.217 and rises.
        if (position > pi && level == 1.0f)
        {
            level = -1.0f;
        }
        else if (position > twoPi)
        {
            position = position - twoPi;
            level = 1.0f;
        }

        buffer[i] = level;
    }

    phase = position;
    value = level;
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
