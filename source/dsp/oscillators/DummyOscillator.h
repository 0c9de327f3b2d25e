#pragma once

#include "dsp/oscillators/Oscillator.h"

namespace SPKit
{

/** A silent oscillator: outputs zeros and pulls nothing, not even its frequency input. */
class DummyOscillator : public virtual Oscillator
{
public:
    /** Writes n zeros. */
    void process (float* buffer, int n) override;
};

} // namespace SPKit
