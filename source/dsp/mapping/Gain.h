#pragma once

#include "dsp/graph/Base.h"
#include "dsp/mapping/Smoothing.h"

namespace SPKit
{

/** Scales its input by a fixed gain. */
class Gain : public virtual Base
{
public:
    /** Sets the gain, a plain factor. */
    virtual void setGain (float newGain);

    /** Returns the gain. */
    virtual float getGain() const;

    /** Multiplies every sample by the gain. */
    void process (float* buffer, int n) override;

protected:
    float gain = 1.0f;
};

/** A gain that moves toward its set value with a one-pole smoother, so level changes do not
    click. A new unit starts from 0 and fades in unless reset first. */
class SmoothGain : public virtual Gain
{
public:
    /** Sets the smoothing time constant in seconds and recomputes the coefficient. */
    virtual void setTime (float seconds);

    /** Returns the smoothing time constant in seconds. */
    virtual float getTime() const;

    /** Moves the current gain one step toward the set gain per sample and applies it. */
    void process (float* buffer, int n) override;

    /** Stores hz, passes it to the input and recomputes the coefficient for it. */
    void setSamplingRate (float hz) override;

    /** Jumps the current gain to the set gain. */
    void reset() override;

private:
    SmoothingTime smoothing;
    float currentGain = 0.0f;
};

}
