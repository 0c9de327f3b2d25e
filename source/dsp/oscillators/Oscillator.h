#pragma once

#include "dsp/graph/Controlled.h"

namespace SPKit
{

/** The base of the kit's oscillators: a source with a phase and a frequency, whose frequency
    input is its control input at one eighth of its rate. It never reads an audio input. */
class alignas (16) Oscillator : public virtual Controlled
{
public:
    /** Runs the frequency input for n samples and leaves buffer unchanged. */
    void process (float* buffer, int n) override;

    /** Does nothing: oscillators never read an audio input. */
    void setInput (Processor* p) override;

    /** Stores hz, passes it to the input and one eighth of it to the frequency input. */
    void setSamplingRate (float hz) override;

    /** Always true. */
    bool invariant() const override;

    /** Links p as the frequency input, running at one eighth of this unit's rate. */
    virtual void setFrequencyInput (Processor* p);

    /** Stores the phase. */
    virtual void setPhase (float p);

    /** Stores the frequency in Hz. */
    virtual void setFrequency (float f);

    /** Returns the stored phase. */
    virtual float getPhase() const;

    /** Returns the frequency in Hz. */
    virtual float getFrequency() const;

    /** Returns the frequency input, or null. */
    virtual Processor* getFrequencyInput() const;

protected:
    /** Frequency of a new oscillator, in Hz. */
    static constexpr float kDefaultFrequency = 440.0f;

    float phase = 0.0f;
    float frequency = kDefaultFrequency;
};

} // namespace SPKit
