#pragma once

#include "dsp/graph/Base.h"
#include "dsp/resampling/HiirStages.h"

#include <memory>

namespace SPKit
{

/** Lowers the sampling rate of its input by 16 with four cascaded 2x polyphase IIR half-band
    stages. Its own rate is its consumer's; its input runs at 16 times that rate. */
class HiirDownsampler : public virtual Base
{
public:
    /** Allocates the stages and work buffers and designs the four stages. */
    HiirDownsampler();
    ~HiirDownsampler() override;

    /** Pulls 16 * n samples from the input and writes n samples at one sixteenth of the rate;
        does nothing for n <= 0. n must be at most 256. */
    void process (float* buffer, int n) override;

    /** Takes the consumer's rate as its own and passes 16 * hz to the input. */
    void setSamplingRate (float hz) override;

    /** Returns the unit's own rate, that of its output. */
    float getSamplingRate() const override;

    /** Clears the filter memories of the four stages; the coefficients stay. */
    void reset() override;

    /** Always true. */
    bool invariant() const override;

private:
    std::unique_ptr<HiirStages<HalfBandDownsampler2x>> stages;
    float ownRate = kDefaultSamplingRate / kHiirOversampling;
    std::unique_ptr<HiirWorkBuffer> workP, workQ;
};

}
