#pragma once

#include "dsp/graph/Base.h"
#include "dsp/resampling/HiirStages.h"

#include <memory>

namespace SPKit
{

/** Raises the sampling rate of its input by 16 with four cascaded 2x polyphase IIR half-band
    stages. Its own rate is its consumer's; its input runs at one sixteenth of it. */
class HiirUpsampler : public virtual Base
{
public:
    /** Allocates the stages and work buffers and designs the four stages. */
    HiirUpsampler();
    ~HiirUpsampler() override;

    /** Pulls n / 16 samples from the input and writes n samples at 16 times the rate;
        n must be a multiple of 16 and at most 4096. */
    void process (float* buffer, int n) override;

    /** Takes the consumer's rate as its own and passes hz / 16 to the input. */
    void setSamplingRate (float hz) override;

    /** Clears the filter memories of the four stages; the coefficients stay. */
    void reset() override;

    /** Always true. */
    bool invariant() const override;

private:
    std::unique_ptr<HiirStages<HalfBandUpsampler2x>> stages;
    float ownRate = kDefaultSamplingRate * kHiirOversampling;
    std::unique_ptr<HiirWorkBuffer> workP, workQ;
};

}
