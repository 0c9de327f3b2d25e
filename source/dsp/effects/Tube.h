#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A memoryless asymmetric waveshaper with a soft ceiling near 1, run four samples at a time.
    Samples after the last complete group of four are left as pulled. Non-finite input comes out at
    the ceiling, so the shaper never passes on a NaN. */
class Tube : public virtual Base
{
public:
    /** Shapes every complete group of four samples in place. */
    void process (float* buffer, int n) override;

    /** The shaper for one sample, the reference the four-lane path matches bit for bit. */
    static float shape (float x) noexcept;

    /** Shapes the first n / 4 groups of four samples with the scalar reference, as process does. */
    static void shapeScalar (float* buffer, int n) noexcept;

    /** Shapes the first n / 4 groups of four samples four lanes at a time. */
    static void shapeVector (float* buffer, int n) noexcept;
};

}
