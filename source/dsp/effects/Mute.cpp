// Single-precision arithmetic in the mute's own order of operations: the gain ramp accumulates
// exactly as the fade was voiced.

#include "dsp/effects/Mute.h"
#include "dsp/graph/ScaleSamples.h"

#include <algorithm>

namespace SPKit
{

namespace
{
/** Gain change over a full fade, per second at the rate, in the form the step is computed: a full
    fade of 1 takes 100 ms. */
constexpr float kFadeStepScale = 1000.0f;
constexpr float kFadeMilliseconds = 100.0f;
}

void Mute::process (float* output, int n)
{
    if (gain == 0.0f && step == 0.0f)
    {
        if (controlled != nullptr)
            controlled->inputControl (n);

        if (muteInput != nullptr)
            muteInput->process (output, n);

        std::fill (output, output + n, 0.0f);
        return;
    }

    Base::process (output, n);

    // Audible and settled (the fade-in has ended, or none ran): every step leaves the gain as it
    // is, so the block is scaled by one factor.
    if (step == 0.0f && inputResetDone && gain >= 0.0f && gain <= 1.0f)
    {
        scaleSamples (output, 0, n, gain * gain);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        output[i] = gain * gain * output[i];
        gain = gain + step;

        if (gain > 1.0f)
        {
            gain = 1.0f;
            step = 0.0f;
        }
        else if (gain < 0.0f)
        {
            gain = 0.0f;
            step = 0.0f;
            inputResetDone = false;
        }
        else if (! inputResetDone && gain > 0.0f)
        {
            // First sample of a fade-in from silence: the input starts afresh (its current block
            // was already pulled).
            if (input != nullptr)
                input->reset();

            inputResetDone = true;
        }
    }
}

void Mute::setMuteInput (Processor* p)
{
    muteInput = p;
}

void Mute::setMute (bool mute)
{
    const float magnitude = kFadeStepScale / (samplingRate * kFadeMilliseconds);
    step = mute ? -magnitude : magnitude;
}

void Mute::setControlled (Controlled* c)
{
    controlled = c;
}

}
