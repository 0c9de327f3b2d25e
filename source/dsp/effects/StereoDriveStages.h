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
    static constexpr int piece = 64;

    /** Base-rate samples the stages' pipelines and pairs of steps can hold back from a piece, all
        stages together (about 16), with room to spare. */
    static constexpr int heldBack = 32;

    /** Samples a buffer between two stages holds per channel: what a piece and the samples held
        back bring, at the highest rate. */
    static constexpr int bufferSamples = kHiirOversampling * (piece + heldBack);

    /** Samples of both channels between two stages, from the first sample the next stage has not
        taken yet (rounded down to a multiple of four, where every layout starts a block of eight
        floats). */
    struct Buffer
    {
        alignas (32) float samples[2 * bufferSamples + PairedChannels::padding] = {};
        int first = 0;   ///< block sample held at samples[0]
        int written = 0; ///< block samples written so far
        int taken = 0;   ///< block samples the next stage has taken

        SPKIT_KERNEL_INLINE PairedChannels paired() noexcept
        {
            return { samples, first };
        }

        SPKIT_KERNEL_INLINE AlternateChannels alternate() noexcept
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

    // Outputs of the up stages (the last one shaped in place), paired, and of the down stages but
    // the last, alternating.
    Buffer up16, up8, up4, up2, down2, down4, down8;
};

/** Up-samples both channels of preFiltered by 16, shapes them and down-samples them into wet;
    the channels lie kMaxBlockSize apart in both. The 16-coefficient stages run both channels in
    vectors of type V (two groups of four lanes), the other stages in vectors of type V4 (four
    lanes: both paths of both channels), the shaper in vectors of type V. */
template <typename V, typename V4>
void renderStereoDrive (StereoDriveStages& s, const float* preFiltered, float* wet, int n)
{
    if (n <= 0)
        return;

    auto& up = s.up;
    auto& down = s.down;

    typename decltype (up.stage16)::AllPass::template SkewedRun<V> up16;
    typename decltype (up.stage8)::AllPass::template SteppedRun<V4> up8;
    typename decltype (up.stage4)::AllPass::template SteppedRun<V4> up4;
    typename decltype (up.stage2)::AllPass::template SteppedRun<V4> up2;
    typename decltype (down.stage2)::AllPass::template SteppedRun<V4> down2;
    typename decltype (down.stage4)::AllPass::template SteppedRun<V4> down4;
    typename decltype (down.stage8)::AllPass::template SteppedRun<V4> down8;
    typename decltype (down.stage16)::AllPass::template SkewedRun<V> down16;

    up.stage16.beginRun (up16, n);
    up.stage8.beginRun (up8, 2 * n);
    up.stage4.beginRun (up4, 4 * n);
    up.stage2.beginRun (up2, 8 * n);
    down.stage2.beginRun (down2, 8 * n);
    down.stage4.beginRun (down4, 4 * n);
    down.stage8.beginRun (down8, 2 * n);
    down.stage16.beginRun (down16, n);

    for (auto* buffer : { &s.up16, &s.up8, &s.up4, &s.up2, &s.down2, &s.down4, &s.down8 })
        buffer->start();

    const PlanarChannels input{ const_cast<float*> (preFiltered), kMaxBlockSize };
    const PlanarChannels output{ wet, kMaxBlockSize };
    int shaped = 0;

    for (int end = 0; end < n;)
    {
        end = end + StereoDriveStages::piece < n ? end + StereoDriveStages::piece : n;

        // Each stage takes what its predecessor has written, the first up to the piece's end.
        s.up16.written = up.stage16.continueRun (up16, s.up16.paired(), input, end);

        s.up8.written = up.stage8.continueRun (up8, s.up8.paired(), s.up16.paired(), s.up16.written);
        s.up16.taken = up.stage8.inputTaken (up8);
        s.up4.written = up.stage4.continueRun (up4, s.up4.paired(), s.up8.paired(), s.up8.written);
        s.up8.taken = up.stage4.inputTaken (up4);
        s.up2.written = up.stage2.continueRun (up2, s.up2.paired(), s.up4.paired(), s.up4.written);
        s.up4.taken = up.stage2.inputTaken (up2);

        // Whole blocks of four samples of both channels: vectors of eight floats.
        const int shapeTo = s.up2.written & ~3;
        TubeShaper::shapeBlock<V> (s.up2.paired().at (shaped), 2 * (shapeTo - shaped));
        shaped = shapeTo;

        s.down2.written = down.stage2.continueRun (down2, s.down2.alternate(), s.up2.paired(), shaped);
        s.up2.taken = down.stage2.inputTaken (down2);
        s.down4.written = down.stage4.continueRun (down4, s.down4.alternate(), s.down2.alternate(), s.down2.written);
        s.down2.taken = down.stage4.inputTaken (down4);
        s.down8.written = down.stage8.continueRun (down8, s.down8.alternate(), s.down4.alternate(), s.down4.written);
        s.down4.taken = down.stage8.inputTaken (down8);
        down.stage16.continueRun (down16, output, s.down8.alternate(), s.down8.written);
        s.down8.taken = down.stage16.inputTaken (down16);

        for (auto* buffer : { &s.up16, &s.up8, &s.up4, &s.up2, &s.down2, &s.down4, &s.down8 })
            buffer->compact();
    }

    up.stage16.endRun (up16);
    up.stage8.endRun (up8);
    up.stage4.endRun (up4);
    up.stage2.endRun (up2);
    down.stage2.endRun (down2);
    down.stage4.endRun (down4);
    down.stage8.endRun (down8);
    down.stage16.endRun (down16);
}

}
