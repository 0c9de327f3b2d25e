#pragma once

#include "dsp/graph/Buffered.h"

namespace SPKit
{

/** Lets an audio-rate producer feed a control input: it runs its producer at eight times its own
    rate and keeps every eighth sample. Its work buffer holds 8 * n samples, so n <= 32. */
class ControlAdapter : public Buffered
{
public:
    /** Pulls 8 * n samples from the input and outputs samples 0, 8, 16, ... of them. */
    void process (float* buffer, int n) override;

    /** Runs at eight times hz, the control rate it is linked at, and passes that rate to its input. */
    void setSamplingRate (float hz) override;
};

}
