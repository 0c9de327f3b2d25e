#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** Clamps every sample to [low, high]; a NaN passes through unchanged. */
class Clip : public virtual Base
{
public:
    /** Sets the bounds. With low > high, samples below low become low and all others high. */
    virtual void setClip (float newLow, float newHigh);

    /** Clamps every sample. */
    void process (float* buffer, int n) override;

    /** Always true. */
    bool invariant() const override;

private:
    float low = 0.0f;
    float high = 1.0f;
};

}
