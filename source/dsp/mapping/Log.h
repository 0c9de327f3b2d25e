#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A fast natural logarithm: the exponent from the float's bits plus a quadratic fit of the log
    of the mantissa. Within about 0.007 of the true value for positive input, continuous at powers
    of two, finite for any input (0 gives about -88.03). */
class Log : public virtual Base
{
public:
    /** Replaces every sample by its fast logarithm. */
    void process (float* buffer, int n) override;

    /** The fast logarithm of one value, the expression process applies to every sample. */
    static float fastLog (float x) noexcept;
};

}
