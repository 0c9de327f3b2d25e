#pragma once

#include "dsp/graph/Controlled.h"

#include <memory>

namespace SPKit
{

/** A delay whose length in samples (fractional, read with linear interpolation) comes from its
    control input and moves in straight ramps between control values. The line, one sample longer
    than the longest delay of kLineLength samples, is allocated by the constructor only; the length
    limit does not follow the rate, so a rate change never allocates. */
class ModDelay : public virtual Controlled
{
public:
    /** The longest delay in samples: ten seconds at 44100 Hz. */
    static constexpr int kLineLength = 441000;

    /** Allocates the line and zeroes it, so that no block faults its pages in; the unit still
        clears it lazily while it runs, as after a reset. */
    ModDelay();

    /** Passes the input through, delayed by the current delay once the whole line has been
        cleared after construction or reset (from the 4411th sample on, whatever the blocks),
        unchanged before that. */
    void process (float* buffer, int n) override;

    /** Starts a new lazy clearing pass from the front of the line; the delay and its ramp stay. */
    void reset() override;

    /** Always true. */
    bool invariant() const override;

    /** Sets the current delay to d samples; the ramp toward the last control value is kept. */
    virtual void setDelayLength (float d);

    /** Returns the current delay in samples. */
    virtual float getDelayLength();

    /** Returns the longest delay, kLineLength samples. */
    virtual float getMaxDelayLength();

    /** Links p as the control input; its values are delay lengths in samples. */
    virtual void setDelayLengthInput (Processor* p);

private:
    /** Writes a block to the line and leaves it as it is, when the delay is 0 and stays 0 for the
        whole block; false (and nothing done) otherwise. */
    bool passesWithoutDelay (const float* buffer, int n);

    std::unique_ptr<float[]> line;
    int writeIndex = 0;
    int clearedCount = 0;
    double delay = 0.0;
    double increment = 0.0;
    double target = 0.0;
};

}
