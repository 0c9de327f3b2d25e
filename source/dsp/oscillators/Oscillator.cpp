/*
 * Holds phase and frequency as plain values and hands the frequency input on to the control input
 * of Controlled; it makes no sound itself.
 */
#include "dsp/oscillators/Oscillator.h"

namespace SPKit
{

void Oscillator::process (float*, int n)
{
    inputControl (n);
}

void Oscillator::setInput (Processor*)
{
}

void Oscillator::setSamplingRate (float hz)
{
    Controlled::setSamplingRate (hz);
}

bool Oscillator::invariant() const
{
    return true;
}

void Oscillator::setFrequencyInput (Processor* p)
{
    setControlInput (p);
}

void Oscillator::setPhase (float p)
{
    phase = p;
}

void Oscillator::setFrequency (float f)
{
    // No phase increment is derived here, so a class that caches one must override this.
    frequency = f;
}

float Oscillator::getPhase() const
{
    return phase;
}

float Oscillator::getFrequency() const
{
    return frequency;
}

Processor* Oscillator::getFrequencyInput() const
{
    return getControlInput();
}

} // namespace SPKit
