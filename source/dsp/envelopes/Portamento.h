#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** Smooths a stepwise signal into a soft S-shaped glide: the second difference of three leaky
    sums with poles just below 1, in double precision. A step's first output is exactly 0 and
    a constant input comes out unchanged. */
class Portamento : public virtual Base
{
public:
    /** Coefficients for a rate of 1 ms at the default rate. */
    Portamento();

    /** Pulls the input and glides toward it. */
    void process (float* buffer, int n) override;

    /** Stores the rate and recomputes the coefficients; a running glide continues from its output. */
    void setSamplingRate (float hz) override;

    /** Always true. */
    bool invariant() const override;

    /** Seeds the states as if the input had been value forever, so that value comes out at once. */
    virtual void initialize (float value);

    /** Sets the glide time parameter in milliseconds (larger is slower); the glide continues from its last output. */
    virtual void setRate (float ms);

    /** Returns the glide time parameter in milliseconds. */
    virtual float getRate() const;

private:
    void seedStates (double value);

    double rate = 1.0;
    double p1 = 0.0, p2 = 0.0, p3 = 0.0; // poles
    double w1 = 0.0, w2 = 0.0, w3 = 0.0; // weights
    double s1 = 0.0, s2 = 0.0, s3 = 0.0; // leaky sums
    double lastOutput = 0.0;
};

} // namespace SPKit
