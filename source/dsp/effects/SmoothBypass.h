#pragma once

#include "dsp/graph/Buffered.h"
#include "dsp/graph/ChannelPair.h"
#include "dsp/graph/InputAdapter.h"

namespace SPKit
{

/** A click-free switch around an insert chain: crossfades between the dry input and the chain's
    output with a one-pole glide, and stops running the chain once fully bypassed. The chain's first
    unit reads the dry block through an adapter this unit owns; the work buffer holds that block. */
class SmoothBypass : public virtual Buffered
{
public:
    SmoothBypass();

    /** Passes the input, the chain's output or a mix of both, depending on the wet level. */
    void process (float* output, int n) override;

    /** Stores hz, passes it to the input and the chain's end, and recomputes the glide coefficient. */
    void setSamplingRate (float hz) override;

    /** Ends a glide at once: the wet level jumps to its target. */
    void reset() override;

    /** Sets the chain from start (which now reads the dry block) to end (which this unit pulls);
        start must be given. A bypass without a chain end passes its input. */
    virtual void setBypassChain (Processor* start, Processor* end);

    /** Sets the bypass amount: 1 bypasses fully, 0 is fully wet, values between give a fixed mix. */
    virtual void setBypassLevel (float x);

    /** Sets the glide's time constant in seconds. */
    virtual void setSmoothingTime (float seconds);

    /** Returns the glide's time constant in seconds. */
    virtual float getSmoothingTime() const;

    /** Pairs this bypass with other, the two channels of a stereo path (see ChannelPair): the one
        pulled first pulls both inputs and hands both dry blocks to their chains before either
        chain runs, so units of the two chains may be paired too. Both chains run whenever either
        channel needs its own, which keeps paired chain units in step; a channel that is bypassed
        still passes its input. Set both alike, and each gives the samples it gives alone. */
    void pairWith (SmoothBypass& other);

    /** True while a chain is linked and the wet level is not settled at bypass: the chain runs. */
    bool needsChain() const noexcept;

private:
    friend class ChannelPair<SmoothBypass>;

    /** True once the wet level has settled below the audible level. */
    bool isBypassed() const noexcept;

    /** Runs the chain on the dry block in the work buffer and writes the output: the chain's
        output mixed by the wet level, or the dry block itself while bypassed or without a chain. */
    void renderFromDry (float* output, int n);

    Processor* chainStart = nullptr;
    Processor* chainEnd = nullptr;
    float smoothingTime;
    double targetWetLevel = 1.0;
    double currentWetLevel = 1.0;
    double coefficient;
    InputAdapter chainSource;
    ChannelPair<SmoothBypass> channelPair;
};

}
