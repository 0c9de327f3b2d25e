#pragma once

#include "dsp/graph/Processor.h"
#include "dsp/graph/SPKitConstants.h"

namespace SPKit
{

/** The common base of the units: one audio input and a sampling rate. A unit that transforms its
    input pulls it into the caller's buffer first and then works in place. */
class Base : public virtual Processor
{
public:
    Base() = default;
    Base (const Base&) = delete;
    Base& operator= (const Base&) = delete;

    /** Pulls the input into buffer; a unit without an input reads silence. */
    void process (float* buffer, int n) override;

    /** Links p as the audio input and hands it this unit's rate. */
    void setInput (Processor* p) override;

    /** Does nothing: a plain unit does not track its consumers. */
    void setOutput (Processor* p) override;

    /** Returns the audio input, or null. */
    Processor* getInput() const override;

    /** Stores hz and passes it to the input. */
    void setSamplingRate (float hz) override;

    /** Returns the stored rate in Hz. */
    float getSamplingRate() const override;

    /** Does nothing: a plain unit has no running state. */
    void reset() override;

    /** Always true. */
    bool invariant() const override;

protected:
    /** Links producer p to consumer: tells p about its new consumer and hands it the rate. */
    static void link (Processor* consumer, Processor* p, float rate);

    Processor* input = nullptr;
    float samplingRate = kDefaultSamplingRate;
};

}
