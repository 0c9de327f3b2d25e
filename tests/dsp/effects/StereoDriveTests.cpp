/*
 * Compares a two-channel drive with simpler references bit for bit, so even a difference in
 * rounding fails. Random noise blocks go through StereoRig, and the expected output comes from a
 * second rig on the scalar kernel or from two MonoDrive chains mixed with the dry signal by a
 * glide worked out in the test. Signal memory runs on from block to block, so both sides must see
 * the same blocks in the same order. The last two tests swap the order in which the channels are
 * pulled and read back the sampling rates.
 */
#include "dsp/DspTestUtils.h"
#include "dsp/effects/StereoDrive.h"
#include "dsp/effects/Tube.h"
#include "dsp/filters/BiQuad.h"
#include "dsp/graph/InputAdapter.h"
#include "dsp/resampling/HalfBandDesigner.h"
#include "dsp/resampling/HalfBandDownsampler2x.h"
#include "dsp/resampling/HalfBandUpsampler2x.h"
#include "dsp/resampling/HiirDownsampler.h"
#include "dsp/resampling/HiirUpsampler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr float kRate = 48000.0f;

/** The drive of one channel built from the single-channel units, as a voice once linked it. */
struct MonoDrive
{
    MonoDrive()
    {
        // The chain is linked from front to back but runs by pulling: a process call on down draws
        // the block through tube, up and preFilter from source.
        preFilter.setInput (&source);
        up.setInput (&preFilter);
        tube.setInput (&up);
        down.setInput (&tube);
        down.setSamplingRate (kRate);
        preFilter.setType (BiQuad::lowPass);
        // 19200 Hz, the corner StereoRig gives both its pre-filters. The bit comparison holds only
        // while the two agree.
        preFilter.setFrequency (0.4f * kRate);
    }

    InputAdapter source;
    BiQuad preFilter;
    HiirUpsampler up;
    Tube tube;
    HiirDownsampler down;
};

/** Noise blocks of random sizes and levels (from silence to deep into the shaper's ceiling),
    different in the two channels. */
struct NoiseBlocks
{
    explicit NoiseBlocks (unsigned seed)
        : generator (seed)
    {
    }

    int next (std::vector<float>& left, std::vector<float>& right)
    {
        // Lengths run from 1 to kMaxBlockSize inclusive, so the caller's vectors must already hold
        // kMaxBlockSize samples.
        const int n = std::uniform_int_distribution<int> (1, kMaxBlockSize) (generator);

        // The range 0 to 20 is inclusive, so one block in 21 on average draws a new level; the
        // others keep the last one.
        if (std::uniform_int_distribution<int> (0, 20) (generator) == 0)
            level = std::uniform_real_distribution<float> (0.0f, 40.0f) (generator);

        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = level * sample (generator);
            // The right channel has its own draws at half the level, so swapped or duplicated
            // channels cannot compare equal by chance.
            right[(size_t) i] = 0.5f * level * sample (generator);
        }

        return n;
    }

    std::mt19937 generator;
    float level = 1.0f;
};

/** The stereo drive fed from two adapters, each channel pulled once per block. */
struct StereoRig
{
    explicit StereoRig (StereoDrive::Kernel kernel)
    {
        drive.getChannel (0).setInput (&sources[0]);
        drive.getChannel (1).setInput (&sources[1]);
        drive.getChannel (0).setSamplingRate (kRate);
        drive.getChannel (1).setSamplingRate (kRate);
        drive.getPreFilter (0).setFrequency (0.4f * kRate);
        drive.getPreFilter (1).setFrequency (0.4f * kRate);
        drive.setKernel (kernel);
    }

    void process (const std::vector<float>& left, const std::vector<float>& right, float* outLeft, float* outRight, int n)
    {
        // Both sources need their block before the first pull, since one pull may compute both
        // channels and the second then hands out the stored result.
        sources[0].setSource (left.data(), n);
        sources[1].setSource (right.data(), n);
        drive.getChannel (0).process (outLeft, n);
        drive.getChannel (1).process (outRight, n);
    }

    InputAdapter sources[2];
    StereoDrive drive;
};

bool sameBits (const float* a, const float* b, int n)
{
    // Stricter than comparing with ==: 0 and -0 count as different, and two NaNs match when their
    // bits do.
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}

const StereoDrive::Kernel allKernels[] = { StereoDrive::Kernel::scalarReference, StereoDrive::Kernel::baseline, StereoDrive::Kernel::avx2 };
} // namespace

TEST (StereoDrive, EveryKernelTheProcessorRunsMatchesTheScalarReferenceBitForBit)
{
    // Denormals are treated alike on both sides for the whole test, which a bit comparison depends
    // on.
    const ScopedFlushToZero ftz;

    for (const auto kernel : allKernels)
    {
        if (! StereoDrive::isAvailable (kernel))
        {
            std::printf ("kernel %d is not available on this processor\n", (int) kernel);
            continue;
        }

        StereoRig tested (kernel), reference (StereoDrive::Kernel::scalarReference);
        // The fixed seed lets a failing block number be reproduced, and every kernel gets the same
        // noise.
        NoiseBlocks noise (17);
        std::vector<float> left (kMaxBlockSize), right (kMaxBlockSize);
        std::vector<float> out[4];

        for (auto& o : out)
            o.resize (kMaxBlockSize);

        for (int block = 0; block < 400; ++block)
        {
            const int n = noise.next (left, right);

            // True at blocks 199 and 399. Both rigs reset before the same block; at all other
            // blocks the memory of the one before carries over and is compared too.
            if (block % 200 == 199)
            {
                tested.drive.reset();
                reference.drive.reset();
            }

            tested.process (left, right, out[0].data(), out[1].data(), n);
            reference.process (left, right, out[2].data(), out[3].data(), n);

            ASSERT_TRUE (sameBits (out[0].data(), out[2].data(), n)) << "kernel " << (int) kernel << ", block " << block;
            ASSERT_TRUE (sameBits (out[1].data(), out[3].data(), n)) << "kernel " << (int) kernel << ", block " << block;
        }
    }
}

TEST (StereoDrive, EachChannelEqualsTheSingleChannelUnitsAcrossBypassGlides)
{
    const ScopedFlushToZero ftz;

    StereoRig stereo (StereoDrive::bestKernel());
    MonoDrive mono[2];
    NoiseBlocks noise (29);
    std::vector<float> left (kMaxBlockSize), right (kMaxBlockSize), outLeft (kMaxBlockSize), outRight (kMaxBlockSize);
    std::vector<float> expected (kMaxBlockSize);

    // The single-channel reference of the glide: one bypass level moving as SmoothBypass moves it.
    const double coefficient = (double) (1.0f - std::exp (-1.0f / (kRate * 0.03f)));
    // The wet share, which is 1 minus the bypass level: 1 is the drive alone, 0 the dry signal
    // alone.
    double current = 1.0, target = 1.0;
    const float levels[] = { 0.0f, 0.5f, 1.0f, 0.0f, 0.9f };

    for (int block = 0; block < 1000; ++block)
    {
        // The level changes at blocks 100, 300, 500, 700 and 900, which gives wet targets of 1,
        // 0.5, 0, 1 and about 0.1, with 200 blocks for each glide.
        if (block % 200 == 100)
        {
            const float level = levels[(block / 200) % 5];
            stereo.drive.setBypassLevel (level);
            target = 1.0 - (double) level;
        }

        const int n = noise.next (left, right);
        stereo.process (left, right, outLeft.data(), outRight.data(), n);

        // How a block is treated is decided once, from the glide's state at its start. A glide
        // resting at 0.5 has distance 0 but still mixes, because 0.5 lies below 1 - 2^-23; one
        // resting at 1 leaves the driven signal untouched.
        const float distance = std::abs ((float) (current - target));
        const bool bypassed = current < 1.0e-7 && distance <= 1.0e-7f;
        const bool mixing = distance > 1.0e-7f || current <= 1.0 - 1.0 / 8388608.0;
        double glide = current;

        for (int c = 0; c < 2; ++c)
        {
            const std::vector<float>& dry = c == 0 ? left : right;
            const std::vector<float>& out = c == 0 ? outLeft : outRight;

            if (bypassed)
            {
                // The mono chains are not pulled while bypassed, so their memory stands still.
                // Blocks after the bypass match only if the stereo drive holds its state in the
                // same way.
                ASSERT_TRUE (sameBits (out.data(), dry.data(), n)) << "block " << block;
                continue;
            }

            mono[c].source.setSource (dry.data(), n);
            mono[c].down.process (expected.data(), n);
            // Each channel replays the ramp from the block's starting value, so both get the same
            // wet share at the same sample.
            glide = current;

            if (mixing)
            {
                for (int i = 0; i < n; ++i)
                {
                    glide = glide + (target - glide) * coefficient;
                    // The glide runs in double and is rounded to float just for the mix; another
                    // order of rounding would change the last bits.
                    const float wet = (float) glide;
                    expected[(size_t) i] = (1.0f - wet) * dry[(size_t) i] + wet * expected[(size_t) i];
                }
            }

            ASSERT_TRUE (sameBits (out.data(), expected.data(), n)) << "channel " << c << ", block " << block;
        }

        // Moves on once per block, after both channels have used the old value.
        current = glide;
    }
}

TEST (StereoDrive, SecondPullHandsOutTheOtherChannelAndEitherChannelMayComeFirst)
{
    const ScopedFlushToZero ftz;

    StereoRig a (StereoDrive::bestKernel()), b (StereoDrive::bestKernel());
    std::vector<float> left (64, 0.3f), right (64, -0.2f), out[4];

    for (auto& o : out)
        o.resize (64);

    a.sources[0].setSource (left.data(), 64);
    a.sources[1].setSource (right.data(), 64);
    // Rig a pulls the right channel first and rig b the left, with the same input; the results
    // must not depend on that order.
    a.drive.getChannel (1).process (out[1].data(), 64);
    a.drive.getChannel (0).process (out[0].data(), 64);
    b.process (left, right, out[2].data(), out[3].data(), 64);

    EXPECT_TRUE (sameBits (out[0].data(), out[2].data(), 64));
    EXPECT_TRUE (sameBits (out[1].data(), out[3].data(), 64));
    // The inputs differ, so equal outputs would mean that one channel had been handed out twice.
    EXPECT_FALSE (sameBits (out[0].data(), out[1].data(), 64));
}

TEST (StereoDrive, ShaperRunsAtSixteenTimesTheChannelsRate)
{
    StereoRig rig (StereoDrive::bestKernel());
    EXPECT_EQ (rig.drive.getOversampledRate(), 16.0f * kRate);
    EXPECT_EQ (rig.drive.getPreFilter (1).getSamplingRate(), kRate);
}
