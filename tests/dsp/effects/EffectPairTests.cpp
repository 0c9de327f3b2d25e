// Paired effects must give exactly the samples each unit gives alone: the same random inputs and
// setting changes run through two lone units and through a pair, compared bit for bit.

#include "dsp/DspTestUtils.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/Phaser.h"
#include "dsp/effects/SmoothBypass.h"
#include "dsp/graph/InputAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace SPKit;

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlocks = 4000;

using Random = SPKitTest::LcgRandom;

// Draws one of five settings and its new value from r, so the settings depend only on the
// generator's state: equal generators make equal changes. The two range ends are drawn from
// intervals that meet at 1000, which keeps the lower end from passing the upper.
void changePhaser (Phaser& p, Random& r)
{
    switch (r.below (5))
    {
        case 0:
            p.setFeedback (r.uniform (-1.0f, 1.0f));
            break;
        case 1:
            p.setDepth (r.uniform (0.0f, 1.0f));
            break;
        case 2:
            p.setRate (r.uniform (0.0f, 10.0f));
            break;
        case 3:
            p.setPhaseOffset (r.uniform (0.0f, 6.0f));
            break;
        default:
            p.setRange (r.uniform (50.0f, 1000.0f), r.uniform (1000.0f, 20000.0f));
            break;
    }
}

/** One channel: its input, a bypass and a phaser in the bypass's chain. */
struct Channel
{
    // With a bypass, the source and the rate go to the bypass alone, and the phaser stands as both
    // first and last unit of its chain. The units are handed addresses of this object's own
    // members, so a Channel has to stay where it was built. The constructor leaves withBypass
    // false.
    explicit Channel (bool bypassed)
    {
        if (bypassed)
        {
            bypass.setInput (&source);
            bypass.setBypassChain (&phaser, &phaser);
            bypass.setSamplingRate (kRate);
            bypass.setSmoothingTime (0.002f);
        }
        else
        {
            phaser.setInput (&source);
            phaser.setSamplingRate (kRate);
        }
    }

    // Picks the unit to pull from withBypass, not from the constructor's argument, so the flag has
    // to be set before the first call. The casts give both branches of the conditional one common
    // type.
    Processor& end()
    {
        return withBypass ? (Processor&) bypass : (Processor&) phaser;
    }

    bool withBypass = false;
    InputAdapter source;
    SmoothBypass bypass;
    Phaser phaser;
};

/** Runs lone and paired channels side by side; change gets the lone channels, then the paired
    ones, with equal generators. Returns the number of blocks that differ. */
int countDifferences (bool withBypass, const std::function<void (Channel (&)[2], Random&)>& change)
{
    // Each element is built in place from its temporary (C++17), so the addresses wired in the
    // constructor stay valid.
    Channel lone[2] = { Channel (withBypass), Channel (withBypass) };
    Channel paired[2] = { Channel (withBypass), Channel (withBypass) };

    for (auto* c : { &lone[0], &lone[1], &paired[0], &paired[1] })
        c->withBypass = withBypass;

    // The phasers are paired in both modes; inside bypasses they are the chains, so a paired
    // bypass runs over paired phasers.
    paired[0].phaser.pairWith (paired[1].phaser);

    if (withBypass)
        paired[0].bypass.pairWith (paired[1].bypass);

    Random random{ 7 };
    std::vector<float> in[2], out ((size_t) kMaxBlockSize), pairedOut ((size_t) kMaxBlockSize);
    int differences = 0;

    for (int block = 0; block < kBlocks; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        SPKitTest::feedRandomStereoBlock (random, in, n, lone, paired);

        if (random.chance (0.05f))
        {
            // The copy is taken before the lone channels draw, so the paired ones get the same
            // draws. Passing random to both calls would give them different settings. Only random
            // carries on to the next block, already advanced by the first call.
            Random copy = random;
            change (lone, random);
            change (paired, copy);
        }

        // Either channel may be pulled first.
        const int first = random.below (2);

        // Lone and paired units are pulled in the same order; first = 1 gives 1, then 0.
        for (int ch : { first, 1 - first })
        {
            lone[ch].end().process (out.data(), n);
            paired[ch].end().process (pairedOut.data(), n);
            // Each channel's block counts by itself, so 4000 blocks make 8000 comparisons.
            // Comparing bytes tells 0 from -0 and accepts equal NaN patterns, neither of which ==
            // on floats would do.
            differences += std::memcmp (out.data(), pairedOut.data(), sizeof (float) * (size_t) n) != 0 ? 1 : 0;
        }
    }

    return differences;
}
} // namespace

TEST (EffectPairs, PairedPhasersGiveTheSamplesOfLoneOnes)
{
    const SPKitTest::ScopedFlushToZero ftz;
    // Only one channel is changed at a time, so the two phasers of a pair soon run with different
    // settings and must still match the lone ones.
    EXPECT_EQ (countDifferences (false, [] (Channel (&c)[2], Random& r)
                                 { changePhaser (c[r.below (2)].phaser, r); }),
               0);
}

TEST (EffectPairs, PairedBypassesSwitchedAlikeGiveTheSamplesOfLoneOnes)
{
    const SPKitTest::ScopedFlushToZero ftz;

    // Both channels glide alike through wet, mixed and bypassed stretches.
    EXPECT_EQ (countDifferences (true, [] (Channel (&c)[2], Random& r)
                                 {
                                     // Half of the changes go to a single phaser; the others move
                                     // both bypass levels together, so the pair's mixes stay equal
                                     // while the phasers inside differ.
                                     if (r.chance (0.5f))
                                     {
                                         changePhaser (c[r.below (2)].phaser, r);
                                         return;
                                     }

                                     const float levels[] = { 0.0f, 1.0f, 0.5f };
                                     const float level = levels[r.below (3)];

                                     for (auto& channel : c)
                                         channel.bypass.setBypassLevel (level);

                                     // A reset ends the glide at once instead of over the
                                     // smoothing time. It comes with 0.05 · 0.5 · 0.2 = 0.5 % of
                                     // the blocks, about 20 in a run of 4000.
                                     if (r.chance (0.2f))
                                         for (auto& channel : c)
                                             channel.bypass.reset(); }),
               0);
}

TEST (EffectPairs, ABypassedChannelPassesItsInputWhileItsPartnerRunsTheChains)
{
    const SPKitTest::ScopedFlushToZero ftz;
    Channel c[2] = { Channel (true), Channel (true) };
    c[0].bypass.pairWith (c[1].bypass);
    c[0].phaser.pairWith (c[1].phaser);
    c[0].bypass.setBypassLevel (1.0f);
    // Without the reset, channel 0 would still glide from wet in the first blocks and its output
    // would not equal its input.
    c[0].bypass.reset();

    Random random{ 11 };
    std::vector<float> in[2], out[2];

    for (int block = 0; block < 50; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            in[ch].resize (kMaxBlockSize);
            out[ch].resize (kMaxBlockSize);

            for (auto& x : in[ch])
                x = random.uniform (-1.0f, 1.0f);

            c[ch].source.setSource (in[ch].data(), kMaxBlockSize);
        }

        for (int ch = 0; ch < 2; ++ch)
            c[ch].bypass.process (out[ch].data(), kMaxBlockSize);

        // The bypassed channel must return its input exactly, while the other, left at its fully
        // wet start, must differ from its own.
        ASSERT_EQ (out[0], in[0]);
        ASSERT_NE (out[1], in[1]);
    }
}

TEST (EffectPairs, PairedLimitersGiveTheSamplesOfLoneOnes)
{
    const SPKitTest::ScopedFlushToZero ftz;
    // The first index is 0 for the lone limiters and 1 for the paired ones. Every limiter has its
    // own adapter, though both sets read the same input buffers.
    InputAdapter sources[2][2];
    Limiter lone[2], paired[2];
    paired[0].pairWith (paired[1]);

    for (int ch = 0; ch < 2; ++ch)
    {
        lone[ch].setInput (&sources[0][ch]);
        paired[ch].setInput (&sources[1][ch]);
    }

    for (auto* l : { &lone[0], &lone[1], &paired[0], &paired[1] })
    {
        l->setSamplingRate (kRate);
        l->setAttack (1.0f);
        l->setLimit (0.5f);
    }

    Random random{ 13 };
    std::vector<float> in[2], out ((size_t) kMaxBlockSize), pairedOut ((size_t) kMaxBlockSize);
    int differences = 0;

    for (int block = 0; block < kBlocks; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);
        // With a limit of 0.5, about one block in six is drawn too quiet to reach it, so the
        // limiters work both above and below the limit.
        const float level = random.uniform (0.0f, 3.0f);

        for (int ch = 0; ch < 2; ++ch)
        {
            in[ch].resize ((size_t) n);

            // Now and then a sample that is not finite, which the follower must pass over.
            for (auto& x : in[ch])
                x = random.chance (0.001f) ? std::numeric_limits<float>::infinity() : level * random.uniform (-1.0f, 1.0f);

            sources[0][ch].setSource (in[ch].data(), n);
            sources[1][ch].setSource (in[ch].data(), n);
        }

        if (random.chance (0.05f))
        {
            // Channel, time and choice are drawn once and then given to both limiters, so no
            // copied generator is needed here.
            const int ch = random.below (2);
            const float ms = random.uniform (0.1f, 200.0f);
            const bool attack = random.chance (0.5f);

            for (auto* l : { &lone[ch], &paired[ch] })
                attack ? l->setAttack (ms) : l->setRelease (ms);
        }

        const int first = random.below (2);

        for (int ch : { first, 1 - first })
        {
            lone[ch].process (out.data(), n);
            paired[ch].process (pairedOut.data(), n);
            differences += std::memcmp (out.data(), pairedOut.data(), sizeof (float) * (size_t) n) != 0 ? 1 : 0;
        }
    }

    EXPECT_EQ (differences, 0);
}
