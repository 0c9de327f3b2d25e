#pragma once

#include "dsp/graph/Base.h"
#include "dsp/graph/ChannelPair.h"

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

    /** Moves the LFO on as a block of n samples would, without touching the all-pass memory: for
        a caller that skips a silent block. */
    void advanceSweep (int n);

    /** Runs this phaser and other, the two channels of a stereo path, in one loop from now on
        (see ChannelPair); each gives the samples it gives alone. */
    void pairWith (Phaser& other);

    /** Entries in the LFO table, one cycle. */
    static constexpr int lfoTableSize = 2048;

private:
    friend class ChannelPair<Phaser>;

    /** What one block runs with: the all-pass coefficient, the bounded feedback and the depth. */
    struct BlockSettings
    {
        float coefficient;
        float loopGain;
        float wet;
    };

    /** One sample through the four all-passes (memories z0..z3) with feedback of the last
        output; returns the input plus the wet share of their output. */
    static inline float step (float& z0, float& z1, float& z2, float& z3, float& last, float input,
                              const BlockSettings& s) noexcept
    {
        const float a = s.coefficient;
        float v = input + s.loopGain * last;
        float y;

        y = z0 - a * v;
        z0 = v + a * y;
        v = y;

        y = z1 - a * v;
        z1 = v + a * y;
        v = y;

        y = z2 - a * v;
        z2 = v + a * y;
        v = y;

        y = z3 - a * v;
        z3 = v + a * y;
        v = y;

        last = v;
        return input + s.wet * v;
    }

    /** Reads the LFO, advances it by n samples and returns the block's settings. */
    BlockSettings beginBlock (int n);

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
    ChannelPair<Phaser> channelPair;
};

}
