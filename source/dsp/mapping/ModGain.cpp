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
            buffer[i] = buffer[i] * controlValues[i];

        // The gain follows the control stream; it keeps the last value applied.
        if (n > 0)
            gain = controlValues[n - 1];
    }
    else
    {
        const float g = gain;

        for (int i = 0; i < n; ++i)
            buffer[i] = buffer[i] * g;
    }
}

}
