#include "dsp/mapping/ModGain.h"

namespace SPKit
{

void ModGain::setGain (float newGain)
{
    gain = newGain;
}

float ModGain::getGain() const
{
    return gain;
}

void ModGain::process (float* buffer, int n)
{
    Controlled::process (buffer, n);

    if (getControlInput() != nullptr)
    {
        const float* controlValues = getControlValues();

        for (int i = 0; i < n; ++i)
        {
            gain = controlValues[i];
            buffer[i] = buffer[i] * gain;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            buffer[i] = buffer[i] * gain;
    }
}

}
