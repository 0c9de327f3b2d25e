#pragma once

#include "dsp/graph/Base.h"

namespace SPKit
{

/** Passes its input through unchanged and, while watching, keeps the largest magnitude of the
    samples it passed, for a consumer that watches the level at a point of the graph. */
class LevelTap : public virtual Base
{
public:
    /** Pulls the input into buffer and, while watching, takes the largest magnitude in it into
        the peak. */
    void process (float* buffer, int n) override;

    /** Starts or stops watching; a tap that does not watch only passes its input through. */
    void setWatching (bool shouldWatch) noexcept;

    /** Returns the largest magnitude passed while watching since the last call, and starts afresh. */
    float takePeak() noexcept;

    /** The largest magnitude in samples[0..n), at least floor. */
    static float peakOf (const float* samples, int n, float floor = 0.0f) noexcept;

private:
    float peak = 0.0f;
    bool watching = false;
};

}
