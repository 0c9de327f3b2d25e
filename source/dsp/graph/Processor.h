#pragma once

namespace SPKit
{

/** The interface of every processing unit: a unit fills or transforms a block of samples when its
    consumer pulls it, after pulling its own producers. */
class Processor
{
public:
    /** Fills or transforms buffer[0..n) in place. */
    virtual void process (float* buffer, int n) = 0;

    /** Links p as this unit's audio input. */
    virtual void setInput (Processor* p) = 0;

    /** Told by a consumer that it now reads from this unit (p), or with null that one consumer went away. */
    virtual void setOutput (Processor* p) = 0;

    /** Returns the audio input, or null. */
    virtual Processor* getInput() const = 0;

    /** Sets the rate this unit runs at, in Hz, and passes it on to its producers. */
    virtual void setSamplingRate (float hz) = 0;

    /** Returns the rate this unit runs at, in Hz. */
    virtual float getSamplingRate() const = 0;

    /** Clears the running state (signal memory, envelope position) and keeps the settings. */
    virtual void reset() = 0;

    /** Self-check hook; true when the unit's state is consistent. */
    virtual bool invariant() const = 0;

    virtual ~Processor() = default;
};

}
