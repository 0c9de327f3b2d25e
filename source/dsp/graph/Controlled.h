#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** A unit with a control input besides its audio input. The control producer runs at one eighth of
    this unit's rate; inputControl ramps linearly between its values over 8-sample segments, so the
    unit gets one control value per audio sample, one control period late. */
class Controlled : public virtual Base
{
public:
    Controlled();

    /** Pulls the input into buffer, then the control values for the same n samples. */
    void process (float* buffer, int n) override;

    /** Stores hz and passes it to the input, and one eighth of it to the control input. */
    void setSamplingRate (float hz) override;

    /** Leaves n interpolated control values (n <= kMaxBlockSize) at the front of the control-value
        buffer; does nothing while no control input is linked. */
    virtual void inputControl (int n);

    /** Links p as the control input and hands it one eighth of this unit's rate. */
    virtual void setControlInput (Processor* p);

    /** Returns the control input, or null. */
    virtual Processor* getControlInput() const;

    /** Sets how many samples apart control values are applied; the next sample applies one. */
    virtual void setUpdateInterval (int k);

    /** Returns how many samples apart control values are applied. */
    virtual int getUpdateInterval() const;

protected:
    /** The control values of the latest pull, one per audio sample. */
    const float* getControlValues() const noexcept
    {
        return controlValues;
    }

    /** Advances the control counter by one audio sample; true when this sample applies its control
        value. Call it once per sample, and only while a control input is linked. */
    bool isControlSample() noexcept
    {
        if (controlCounter == updateInterval)
        {
            controlCounter = 1;
            return true;
        }

        ++controlCounter;
        return false;
    }

    /** Declares that this unit reads its control values only on the samples that apply one (those
        for which isControlSample is true), so inputControl need write no others. */
    void setReadsControlSamplesOnly() noexcept
    {
        readsControlSamplesOnly = true;
    }

    /** The index within the next pull of the first sample that applies its control value. */
    int samplesUntilControlSample() const noexcept
    {
        return controlCounter == updateInterval ? 0 : updateInterval - controlCounter;
    }

    /** True when the samples that apply a control value come every update interval from
        samplesUntilControlSample on, so that they can be visited by index instead of one call of
        isControlSample per sample. */
    bool hasRegularControlSamples() const noexcept
    {
        return updateInterval > 0 && controlCounter >= 1 && controlCounter <= updateInterval;
    }

    /** Advances the control counter as n calls of isControlSample would. */
    void skipControlSamples (int n) noexcept
    {
        if (n > 0)
            controlCounter = (controlCounter - 1 + n) % updateInterval + 1;
    }

private:
    /** When the ramp stands still over the whole pull, writes its n values in one run, moves the
        ramp's state on as the segments would and returns true; otherwise changes nothing. */
    bool holdsSteady (int readPosition, int n);

    /** The ramp of inputControl, written only at the samples that apply a control value. */
    void interpolateAtControlSamples (int readPosition, int n);

    Processor* controlInput = nullptr;
    alignas (kBufferAlignment) float controlValues[kMaxBlockSize];
    float current = 0.0f;
    float increment = 0.0f;
    float target = 0.0f;
    float steadyValue = 0.0f; // the value the latest steady pulls wrote
    int steadyLength = 0;     // how many values from the front still hold it
    int updateInterval = kControlRateFactor;
    int controlCounter = kControlRateFactor;
    int segmentPosition = kControlRateFactor;
    bool firstCall = true;
    bool readsControlSamplesOnly = false;
};

}
