#pragma once

// The oversampled part of the stereo drive, written once for every vector type: each stage of
// the 16x resamplers and the shaper run both channels in the lanes of one vector type V (two
// groups of four lanes). Instantiated by StereoDrive.cpp for the baseline instruction set and the
// scalar reference, and by StereoDriveAvx2.cpp for AVX2.

#include "dsp/effects/TubeShaper.h"
#include "dsp/graph/SPKitConstants.h"
#include "dsp/resampling/HiirStages.h"

namespace SPKit
{

/** The four stages of each direction for both channels, and the work buffers between them. */
struct StereoDriveStages
{
    /** Floats between the two channels' halves of a work buffer. */
    static constexpr int workStride = kHiirWorkBufferSize;

    HiirStages<HalfBandUpsampler2x, 2> up;
    HiirStages<HalfBandDownsampler2x, 2> down;
    alignas (32) float workP[2 * workStride] = {};
    alignas (32) float workQ[2 * workStride] = {};
};

/** Up-samples both channels of preFiltered by 16, shapes them and down-samples them into wet;
    the channels lie kMaxBlockSize apart in both. */
template <typename V>
void renderStereoDrive (StereoDriveStages& s, const float* preFiltered, float* wet, int n)
{
    constexpr int stride = StereoDriveStages::workStride;
    float* const p = s.workP;
    float* const q = s.workQ;

    s.up.stage16.template processChannels<V> (p, stride, preFiltered, kMaxBlockSize, n);
    s.up.stage8.template processChannels<V> (q, stride, p, stride, 2 * n);
    s.up.stage4.template processChannels<V> (p, stride, q, stride, 4 * n);
    s.up.stage2.template processChannels<V> (q, stride, p, stride, 8 * n);

    TubeShaper::shapeBlock<V> (q, 16 * n);
    TubeShaper::shapeBlock<V> (q + stride, 16 * n);

    s.down.stage2.template processChannels<V> (p, stride, q, stride, 8 * n);
    s.down.stage4.template processChannels<V> (q, stride, p, stride, 4 * n);
    s.down.stage8.template processChannels<V> (p, stride, q, stride, 2 * n);
    s.down.stage16.template processChannels<V> (wet, kMaxBlockSize, p, stride, n);
}

}
