#pragma once

#include "dsp/graph/Processor.h"
#include "dsp/graph/SPKitConstants.h"

namespace SPKit
{

/** A source that hands out samples held elsewhere, such as a block the host passed in. The caller
    points it at the samples before each pull; it owns nothing and has no input. */
class InputAdapter : public virtual Processor
{
public:
    InputAdapter() = default;
    InputAdapter (const InputAdapter&) = delete;
    InputAdapter& operator= (const InputAdapter&) = delete;

    /** Reads the next samples from p, which holds count of them. */
    virtual void setSource (const float* p, int count);

    /** Copies n samples from the read position and advances it; samples asked for beyond those
        left at the source come out as silence. */
    void process (float* buffer, int n) override;

    /** Does nothing: the adapter is a source. */
    void setInput (Processor* p) override;

    /** Does nothing. */
    void setOutput (Processor* p) override;

    /** Always null. */
    Processor* getInput() const override;

    /** Stores hz only. */
    void setSamplingRate (float hz) override;

    /** Returns the stored rate in Hz. */
    float getSamplingRate() const override;

    /** Does nothing. */
    void reset() override;

    /** Always true. */
    bool invariant() const override;

private:
    const float* source = nullptr;
    float samplingRate = kDefaultSamplingRate;
    int remaining = 0;
};

}
