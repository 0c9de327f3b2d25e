#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** Turns a value into a frequency ratio: x maps to 2^(x * range / 2), so the input's span of
    -1..1 covers range octaves. */
class Octave : public virtual Base
{
public:
    /** Sets the span in octaves that the input range -1..1 covers. */
    virtual void setRange (float octaves);

    /** Replaces every sample x by 2^(x * range / 2). */
    void process (float* buffer, int n) override;

private:
    static constexpr float kDefaultRange = 2.0f;

    float range = kDefaultRange;

    /** The latest exponent and its power of two: a held control repeats its exponent, and the
        power need not be computed again. */
    float lastExponent = 0.0f;
    float lastRatio = 1.0f;
};

}
