#pragma once

#include "dsp/graph/Controlled.h"

namespace SPKit
{

/** A gain steered sample by sample by its control input, such as a tremolo depth. Without a
    control input it applies its stored gain, which keeps the last control value received. */
class ModGain : public virtual Controlled
{
public:
    /** Sets the gain used while no control input is linked. */
    virtual void setGain (float newGain);

    /** Returns the gain: the last control value, or the value set. */
    virtual float getGain() const;

    /** Multiplies every sample by the interpolated control value, or by the gain without one. */
    void process (float* buffer, int n) override;

private:
    float gain = 1.0f;
};

}
