#pragma once

#include "dsp/oscillators/Oscillator.h"

namespace SPKit
{

/** A naive (not band-limited) square wave: +1 while the phase is in (0, pi], -1 while it is
    in (pi, 2 pi]. The phase is in radians; restart it with setPhase. */
class Squarewave : public virtual Oscillator
{
public:
    /** Outputs n samples of +1 or -1, taking frequency input values by the control counter rule. */
    void process (float* buffer, int n) override;

    /** Stores the rate and recomputes the phase increment. */
    void setSamplingRate (float hz) override;

    /** Stores the frequency in Hz and recomputes the phase increment. */
    void setFrequency (float f) override;

    /** Moves the phase (radians); the value becomes +1 below pi, else -1. */
    void setPhase (float p) override;

private:
    float increment = 1.0f; // radians per sample, until a frequency or rate is set
    float value = 1.0f;
};

} // namespace SPKit
