#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** Passes its input through unchanged and keeps the largest magnitude of the samples it passed,
    for a consumer that watches the level at a point of the graph. */
class LevelTap : public virtual Base
{
public:
    /** Pulls the input into buffer and takes the largest magnitude in it into the peak. */
    void process (float* buffer, int n) override;

    /** Returns the largest magnitude passed since the last call, and starts afresh. */
    float takePeak() noexcept;

private:
    float peak = 0.0f;
};

}
