// Long runs of a stereo delay under random settings and random block sizes, each summed into a
// checksum of every output sample's bits (length changes crossfaded). The expected sums were taken from the delay as it was
// voiced: a faster loop must keep every sample bit for bit. Loud inputs and high feedback drive
// the loop into its soft limit, whose tanh comes from the x86-64 mathematics library.

#include "dsp/DspTestUtils.h"
#include "dsp/delays/StereoDelay.h"
#include "dsp/graph/InputAdapter.h"
#include "dsp/mapping/Gain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace SPKit;

namespace
{
constexpr int kBlocksPerRun = 20000;

using Random = SPKitTest::LcgRandom;
using Checksum = SPKitTest::SampleChecksum;

/** Runs a stereo delay whose channels have a gain in their loops, or only the left one has. */
uint64_t runStereoDelay (bool rightHasLoop, uint32_t seed)
{
    StereoDelay delay;
    InputAdapter sources[2];
    Gain loops[2];

    for (int c = 0; c < 2; ++c)
    {
        delay.getChannel (c)->setInput (&sources[c]);

        if (c == 0 || rightHasLoop)
            delay.getChannel (c)->setFeedbackLoop (&loops[c], &loops[c]);
    }

    delay.prepare (96000.0f);
    Random random{ seed };
    std::vector<float> in[2], out ((size_t) kMaxBlockSize);
    Checksum sum;
    float level = 1.0f;

    for (int block = 0; block < kBlocksPerRun; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        if (random.chance (0.01f))
            level = random.chance (0.2f) ? 0.0f : random.uniform (0.0f, 20.0f);

        for (int c = 0; c < 2; ++c)
        {
            in[c].resize ((size_t) n);

            for (auto& x : in[c])
                x = level * random.uniform (-1.0f, 1.0f);

            sources[c].setSource (in[c].data(), n);
        }

        if (random.chance (0.05f))
        {
            auto* channel = delay.getChannel (random.below (2));

            switch (random.below (6))
            {
                case 0:
                    channel->setDelayLength (random.chance (0.3f) ? 0 : random.below (3000));
                    break;
                case 1:
                    channel->setFeedbackLevel (random.uniform (-1.5f, 1.5f));
                    break;
                case 2:
                    delay.setCrossFeedLevel (random.uniform (-0.5f, 0.5f));
                    break;
                case 3:
                    loops[random.below (2)].setGain (random.uniform (-2.0f, 2.0f));
                    break;
                case 4:
                    channel->setSamplingRate (random.chance (0.5f) ? 48000.0f : 96000.0f);
                    break;
                default:
                    random.chance (0.5f) ? delay.reset() : channel->reset();
                    break;
            }
        }

        // Either channel may be pulled first.
        const int first = random.below (2);

        for (int c : { first, 1 - first })
        {
            delay.getChannel (c)->process (out.data(), n);
            sum.add (out.data(), n);
        }
    }

    return sum.value;
}
} // namespace

TEST (StereoDelayChecksums, BothChannelsKeepTheirOutputBitForBit)
{
#if ! defined(__x86_64__)
    GTEST_SKIP() << "the sums were taken with the x86-64 mathematics library";
#endif

    const SPKitTest::ScopedFlushToZero ftz;

    const struct
    {
        const char* name;
        uint64_t expected;
        bool rightHasLoop;
        uint32_t seed;
    } runs[] = {
        { "both loops", 0xca85b8761abe87a5ull, true, 1 },
        { "left loop only", 0xb7fb46d4dc347b32ull, false, 2 },
    };

    for (const auto& run : runs)
    {
        const uint64_t sum = runStereoDelay (run.rightHasLoop, run.seed);
        EXPECT_EQ (sum, run.expected) << run.name << ": 0x" << std::hex << sum;
    }
}
