#pragma once

#include "dsp/graph/Buffered.h"
#include "dsp/graph/Controlled.h"

namespace SPKit
{

/** A fading mute: the output follows the square of a linear 100 ms ramp. Once silent it stops
    pulling its input but keeps a side input and one unit's control stream consumed, so shared
    producers stay in step; fading in from silence resets the input first. */
class Mute : public virtual Buffered
{
public:
    /** Fades, passes or silences the input; see the class description. */
    void process (float* output, int n) override;

    /** Sets the side producer pulled instead of the input while silent (stored only, not linked). */
    virtual void setMuteInput (Processor* p);

    /** Starts a 100 ms fade out (true) or in (false) from the current gain, timed at the current rate. */
    virtual void setMute (bool mute);

    /** Sets the unit whose control stream is consumed while silent (stored only). */
    virtual void setControlled (Controlled* c);

private:
    Processor* muteInput = nullptr;
    Controlled* controlled = nullptr;
    float step = 0.0f;
    float gain = 1.0f;
    bool inputResetDone = true;
};

}
