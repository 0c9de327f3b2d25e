#pragma once

#include "dsp/graph/Base.h"
#include "dsp/mapping/Smoothing.h"

namespace SPKit
{

/** Maps every sample x to a * x + b. */
class Linear : public virtual Base
{
public:
    /** Sets the slope a and the offset b. */
    virtual void setCoeffs (float newA, float newB);

    /** Replaces every sample x by a * x + b. */
    void process (float* buffer, int n) override;

protected:
    float a = 1.0f;
    float b = 0.0f;
};

/** A linear map whose coefficients move toward their set values with a one-pole smoother.
    A new unit starts from a = b = 0 and fades in unless reset first. */
class SmoothLinear : public virtual Linear
{
public:
    /** Sets the smoothing time constant in seconds and recomputes the coefficient. */
    virtual void setTime (float seconds);

    /** Returns the smoothing time constant in seconds. */
    virtual float getTime() const;

    /** Moves both coefficients one step toward their targets per sample and applies them. */
    void process (float* buffer, int n) override;

    /** Stores hz, passes it to the input and recomputes the coefficient for it. */
    void setSamplingRate (float hz) override;

    /** Jumps the current coefficients to the set ones. */
    void reset() override;

private:
    SmoothingTime smoothing;
    float currentA = 0.0f;
    float currentB = 0.0f;
};

}
