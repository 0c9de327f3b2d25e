/*
 * Feeds control inputs from an audio-rate producer by picking samples, without smoothing.
 */
#include "dsp/graph/ControlAdapter.h"

#include <cassert>

namespace SPKit
{

void ControlAdapter::process (float* out, int n)
{
    // For n = 4, 32 samples are pulled and samples 0, 8, 16 and 24 kept.
    const int audioSamples = n * kControlRateFactor;
    assert (audioSamples <= size);

    Base::process (buffer, audioSamples);

    for (int i = 0; i < n; ++i)
        out[i] = buffer[i * kControlRateFactor];
}

void ControlAdapter::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz * (float) kControlRateFactor);
}

}
