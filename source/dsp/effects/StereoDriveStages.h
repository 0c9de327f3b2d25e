#pragma once

// The oversampled part of the stereo drive, written once for every vector type: each stage of
// the 16x resamplers and the shaper run both channels in the lanes of one vector type V (two
// groups of four lanes). Instantiated by StereoDrive.cpp for the baseline instruction set and the
// scalar reference, and by StereoDriveAvx2.cpp for AVX2.
//
// The block runs through all nine steps in pieces of a few base-rate samples, each stage carrying
// its pipeline on as far as its predecessor's output allows, so that the samples between the
// stages stay in the first-level cache instead of streaming through memory once per stage. The
// oversampled samples are kept with both channels interleaved four at a time, so that a stage
// reads and writes a vector of both channels with one load or store. Cutting the block changes
// no operation of any element: every stage's kernel computes exactly what it computes over the
// whole block at once.

#include "dsp/effects/TubeShaper.h"
#include "dsp/graph/SPKitConstants.h"
#include "dsp/resampling/ChannelViews.h"
#include "dsp/resampling/HiirStages.h"

#include <cstring>

namespace SPKit
{

/** The four stages of each direction for both channels, and the buffers between them. */
struct StereoDriveStages
{
    /** Base-rate samples a piece of the block covers: small enough that the samples of all
        stages together stay in the first-level cache. */
    static constexpr int piece = 32;

    /** Base-rate samples the stages' pipelines and whole blocks of four can hold back from a
        piece, all stages together (about 16), with room to spare. */
    static constexpr int heldBack = 32;

    /** Samples a buffer between two stages holds per channel: what a piece and the samples held
        back bring, at the highest rate. */
    static constexpr int bufferSamples = kHiirOversampling * (piece + heldBack);

    /** Samples of both channels between two stages, interleaved, from the first sample the next
        stage has not taken yet (rounded down to a block of four). */
    struct Buffer
    {
        alignas (32) float samples[2 * bufferSamples + InterleavedChannels::padding] = {};
        int first = 0;   ///< block sample held at samples[0]
        int written = 0; ///< block samples written so far
        int taken = 0;   ///< block samples the next stage has taken

        SPKIT_KERNEL_INLINE InterleavedChannels view() noexcept
        {
            return { samples, first };
        }

        /** Moves what the next stage still needs to the front, so that the next piece is written
            where this one was. */
        SPKIT_KERNEL_INLINE void compact() noexcept
        {
            const int keepFrom = taken & ~3;
            const int keepTo = (written + 3) & ~3;

            if (keepFrom > first)
            {
                std::memmove (samples, samples + 2 * (keepFrom - first), sizeof (float) * 2 * (size_t) (keepTo - keepFrom));
                first = keepFrom;
            }
        }

        SPKIT_KERNEL_INLINE void start() noexcept
        {
            first = written = taken = 0;
        }
    };

    HiirStages<HalfBandUpsampler2x, 2> up;
    HiirStages<HalfBandDownsampler2x, 2> down;

    // Outputs of the up stages (the last one shaped in place) and of the down stages but the last.
    Buffer up16, up8, up4, up2, down2, down4, down8;
};

/** Up-samples both channels of preFiltered by 16, shapes them and down-samples them into wet;
    the channels lie kMaxBlockSize apart in both. */
template <typename V>
void renderStereoDrive (StereoDriveStages& s, const float* preFiltered, float* wet, int n)
{
    if (n <= 0)
        return;

    auto& up = s.up;
    auto& down = s.down;

    typename decltype (up.stage16)::template Run<V> up16;
    typename decltype (up.stage8)::template Run<V> up8;
    typename decltype (up.stage4)::template Run<V> up4;
    typename decltype (up.stage2)::template Run<V> up2;
    typename decltype (down.stage2)::template Run<V> down2;
    typename decltype (down.stage4)::template Run<V> down4;
    typename decltype (down.stage8)::template Run<V> down8;
    typename decltype (down.stage16)::template Run<V> down16;

    up.stage16.template beginRun<V> (up16, n);
    up.stage8.template beginRun<V> (up8, 2 * n);
    up.stage4.template beginRun<V> (up4, 4 * n);
    up.stage2.template beginRun<V> (up2, 8 * n);
    down.stage2.template beginRun<V> (down2, 8 * n);
    down.stage4.template beginRun<V> (down4, 4 * n);
    down.stage8.template beginRun<V> (down8, 2 * n);
    down.stage16.template beginRun<V> (down16, n);

    for (auto* buffer : { &s.up16, &s.up8, &s.up4, &s.up2, &s.down2, &s.down4, &s.down8 })
        buffer->start();

    const PlanarChannels input{ const_cast<float*> (preFiltered), kMaxBlockSize };
    const PlanarChannels output{ wet, kMaxBlockSize };
    int shaped = 0;

    for (int end = 0; end < n;)
    {
        end = end + StereoDriveStages::piece < n ? end + StereoDriveStages::piece : n;

        // Each stage takes what its predecessor has written, the first up to the piece's end.
        const auto pass = [] (auto& stage, auto& run, StereoDriveStages::Buffer& to, auto from, int available) SPKIT_KERNEL_LAMBDA
        {
            to.written = stage.template continueRun<V> (run, to.view(), from, available);
            return stage.template inputTaken<V> (run);
        };

        pass (up.stage16, up16, s.up16, input, end);
        s.up16.taken = pass (up.stage8, up8, s.up8, s.up16.view(), s.up16.written);
        s.up8.taken = pass (up.stage4, up4, s.up4, s.up8.view(), s.up8.written);
        s.up4.taken = pass (up.stage2, up2, s.up2, s.up4.view(), s.up4.written);

        // The up stages write whole blocks of four, two channels to a vector of eight floats.
        const int shapeTo = s.up2.written;
        TubeShaper::shapeBlock<V> (s.up2.view().at (shaped), 2 * (shapeTo - shaped));
        shaped = shapeTo;

        s.up2.taken = pass (down.stage2, down2, s.down2, s.up2.view(), shaped);
        s.down2.taken = pass (down.stage4, down4, s.down4, s.down2.view(), s.down2.written);
        s.down4.taken = pass (down.stage8, down8, s.down8, s.down4.view(), s.down4.written);
        down.stage16.template continueRun<V> (down16, output, s.down8.view(), s.down8.written);
        s.down8.taken = down.stage16.template inputTaken<V> (down16);

        for (auto* buffer : { &s.up16, &s.up8, &s.up4, &s.up2, &s.down2, &s.down4, &s.down8 })
            buffer->compact();
    }

    up.stage16.template endRun<V> (up16);
    up.stage8.template endRun<V> (up8);
    up.stage4.template endRun<V> (up4);
    up.stage2.template endRun<V> (up2);
    down.stage2.template endRun<V> (down2);
    down.stage4.template endRun<V> (down4);
    down.stage8.template endRun<V> (down8);
    down.stage16.template endRun<V> (down16);
}

}
