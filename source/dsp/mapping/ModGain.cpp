#include "dsp/mapping/ModGain.h"
#include "dsp/graph/ScaleSamples.h"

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

        multiplySamples (buffer, controlValues, 0, n);

        // The gain follows the control stream; it keeps the last value applied.
        if (n > 0)
            gain = controlValues[n - 1];
    }
    else
    {
        scaleSamples (buffer, 0, n, gain);
    }
}

}
