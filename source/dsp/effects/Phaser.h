#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A four-stage first-order all-pass phaser with feedback, swept once per block by its own LFO
    along an exponential frequency scale. The LFO shape is a table filled at construction; nothing
    is allocated afterwards. The all-pass memory survives reset unless it holds a non-finite value. */
class Phaser : public virtual Base
{
public:
    /** Fills the LFO table; range 440 to 1600 Hz, rate 0.5 Hz, feedback 0.7, depth 1. */
    Phaser();

    /** Mixes the input with its swept all-pass copy, in place. */
    void process (float* buffer, int n) override;

    /** Stores hz, passes it on and recomputes the LFO increment; the range is not limited again. */
    void setSamplingRate (float hz) override;

    /** Keeps the all-pass memory and the LFO position; clears the memory only when it holds a
        non-finite value, so the phaser recovers from a bad input. */
    void reset() override;

    /** Sets both ends of the sweep range in Hz. */
    virtual void setRange (float minHz, float maxHz);

    /** Sets the low end of the sweep range in Hz, at most half the rate; it must be above 0. */
    virtual void setRangeMin (float hz);

    /** Sets the high end of the sweep range in Hz, at most half the rate. */
    virtual void setRangeMax (float hz);

    /** Sets the LFO rate in Hz. */
    virtual void setRate (float hz);

    /** Sets the share of the all-pass output fed back into the chain. */
    virtual void setFeedback (float newFeedback);

    /** Sets the level of the all-pass output added to the input. */
    virtual void setDepth (float newDepth);

    /** Moves the LFO to phase p in radians, wrapped into one cycle. */
    virtual void setPhaseOffset (float p);

    /** Entries in the LFO table, one cycle. */
    static constexpr int lfoTableSize = 2048;

private:
    struct AllPassStage
    {
        float coefficient = 0.0f;
        float state = 0.0f;
    };

    static constexpr int numStages = 4;

    float sweepCoefficient (float lfoValue) const;

    AllPassStage stages[numStages];
    float lfoTable[lfoTableSize];
    float rangeMin = 0.0f;
    float rangeMax = 0.0f;
    float feedback = 0.7f;
    float lfoPosition = 0.0f;
    float rate = 0.5f;
    float lfoIncrement = 0.0f;
    float depth = 1.0f;
    float lastOutput = 0.0f;
};

}
