#pragma once

#include "dsp/graph/ChannelPair.h"
#include "dsp/graph/Controlled.h"

namespace SPKit
{

/** A two-pole resonant low-pass made of two one-pole stages with feedback from their difference.
    The control input carries the cutoff in Hz, applied every update interval. A new unit has every
    coefficient at 0 and outputs silence until its cutoff is set. reset clears both stages. */
class ResonantLowPass : public virtual Controlled
{
public:
    /** A filter with cutoff and resonance 0. */
    ResonantLowPass();

    /** Filters the input in place, applying a cutoff from the control input every update interval. */
    void process (float* buffer, int n) override;

    /** Stores hz, passes it on and recomputes the coefficients, limiting the stage coefficient again. */
    void setSamplingRate (float hz) override;

    /** Clears both stages and recomputes the coefficients from the stored cutoff and resonance. */
    void reset() override;

    /** Links p as the control input that carries the cutoff in Hz. */
    virtual void setCutOffInput (Processor* p);

    /** Sets the cutoff in Hz; the stage coefficient stops growing at about 0.155 times the rate. */
    virtual void setCutOff (float hz);

    /** Sets the resonance, 0 (none) to 1 (strongest, still stable). */
    virtual void setResonance (float r);

    /** Runs this filter and other, the two channels of a stereo path, in one loop from now on
        (see ChannelPair); each gives the samples it gives alone. */
    void pairWith (ResonantLowPass& other);

private:
    friend class ChannelPair<ResonantLowPass>;
    friend class ChamberlinFilter; // runs a pair of these with its own pair, in one loop

    /** The input is halved into the stages and the output doubled, for unity gain at DC. */
    static constexpr float kInputScale = 0.5f;

    void updateFeedback();

    /** Runs both channels over their blocks, this one in buffer and the partner in its own. */
    void processPair (float* buffer, ResonantLowPass& other, float* otherBuffer, int n);

    ChannelPair<ResonantLowPass> channelPair;
    float cutoff = 0.0f;
    float resonance = 0.0f;
    float f = 0.0f;
    float q = 0.0f;
    float feedback = 0.0f;
    float stage1 = 0.0f;
    float stage2 = 0.0f;
};

}
