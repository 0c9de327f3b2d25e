#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** Raises every sample to the fourth power, a cheap curve that turns a linear depth into a gain
    that feels even in level; no logarithm or exponential is involved. */
class Decibel : public virtual Base
{
public:
    /** Replaces every sample x by (x * x) * (x * x). */
    void process (float* buffer, int n) override;
};

}
