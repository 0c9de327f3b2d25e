#pragma once

#include "dsp/graph/Buffered.h"

namespace SPKit
{

/** Shares one producer among several consumers: with k >= 2 consumers the producer runs on the
    first of every k pulls and the others get a copy of that block. Every consumer must pull once
    per cycle with the same n. */
class Mux : public virtual Buffered
{
public:
    /** Counts a new consumer (p not null) or one that went away (null). */
    void setOutput (Processor* p) override;

    /** Stores hz and passes it to the input, unless the rate is unchanged. */
    void setSamplingRate (float hz) override;

    /** Runs the producer once per cycle of pulls and hands every consumer the same block. */
    void process (float* buffer, int n) override;

    /** Returns the number of consumers counted. */
    virtual int getOutputCount() const;

private:
    int outputCount = 0;
    int callIndex = 0;
};

}
