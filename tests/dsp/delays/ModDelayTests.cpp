#include "dsp/DspTestUtils.h"
#include "dsp/delays/ModDelay.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr int kBlock = 256;

/** Samples that pass the input unchanged after construction or reset: 100 line samples are
    cleared per sample, and the 4411th completes the line of 441001. */
constexpr int kPassThroughSamples = 4410;

/** Whole blocks after which the line is cleared. */
constexpr int kBlocksToClear = kPassThroughSamples / kBlock + 1;

std::vector<float> pull (ModDelay& unit, int n)
{
    std::vector<float> block ((size_t) n);
    unit.process (block.data(), n);
    return block;
}

/** The ramp 1, 2, 3, ... so that each output sample shows how far back it was read. */
std::vector<float> counting (int n)
{
    std::vector<float> values ((size_t) n);
    std::iota (values.begin(), values.end(), 1.0f);
    return values;
}
}

TEST (ModDelay, PassesInputUntilTheLineIsClearedThenPlaysItDelayed)
{
    const ScopedFlushToZero ftz;
    constexpr float delay = 100.0f;

    // The same samples pass, whatever blocks the unit is pulled in.
    for (const int block : { kBlock, 100, 7 })
    {
        for (const bool afterReset : { false, true })
        {
            SCOPED_TRACE (std::string (afterReset ? "after reset" : "new unit") + ", blocks of " + std::to_string (block));
            SequenceSource input (counting (60 * kBlock));
            ModDelay unit;
            unit.setInput (&input);
            unit.setDelayLength (delay);

            if (afterReset)
            {
                for (int b = 0; b < 20; ++b)
                    pull (unit, kBlock);

                unit.reset();
            }

            const float first = (float) input.position + 1.0f;
            std::vector<float> out;

            while ((int) out.size() < kPassThroughSamples + kBlock)
            {
                const auto pulled = pull (unit, block);
                out.insert (out.end(), pulled.begin(), pulled.end());
            }

            for (int i = 0; i < kPassThroughSamples + kBlock; ++i)
            {
                const float passed = first + (float) i;
                ASSERT_EQ (out[(size_t) i], i < kPassThroughSamples ? passed : passed - delay) << "sample " << i;
            }
        }
    }
}

TEST (ModDelay, FractionalDelaysInterpolateBetweenNeighbouringSamples)
{
    const ScopedFlushToZero ftz;

    struct Case
    {
        float delay;
        int newerBack; // samples back of the newer neighbour (0: the current input)
        float newerWeight;
    };

    const Case cases[] = {
        { 1.5f, 1, 0.5f },
        { 1.25f, 1, 0.75f },
        { 0.5f, 0, 0.5f },
        { 0.0f, 0, 1.0f },
        { 7.0f, 7, 1.0f },
    };

    constexpr int cleared = kBlocksToClear * kBlock;
    constexpr int measured = 64;
    std::vector<float> signal ((size_t) cleared, 0.0f);
    const auto pattern = makeSine (1234.5, 44100.0, measured + 16);
    signal.insert (signal.end(), pattern.begin(), pattern.end());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delay);
        SequenceSource input (signal);
        ModDelay unit;
        unit.setInput (&input);
        unit.setDelayLength (c.delay);

        for (int b = 0; b < kBlocksToClear; ++b)
            pull (unit, kBlock);

        const auto out = pull (unit, measured);

        for (int i = 8; i < measured; ++i)
        {
            const float newer = pattern[(size_t) (i - c.newerBack)];
            const float older = pattern[(size_t) (i - c.newerBack - 1)];
            ASSERT_FLOAT_EQ (out[(size_t) i], c.newerWeight * newer + (1.0f - c.newerWeight) * older) << "sample " << i;
        }
    }
}

TEST (ModDelay, ControlValuesRampTheDelayInEightStraightSteps)
{
    struct Case
    {
        float from, to;
        float afterEight; // the delay after the 8-sample ramp
        float afterNine;  // one sample later, with no new control value
    };

    // A growing ramp snaps onto its target and stops; a shrinking one keeps its step.
    const Case cases[] = {
        { 100.0f, 200.0f, 200.0f, 200.0f },
        { 200.0f, 100.0f, 100.0f, 87.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " to " + std::to_string (c.to));
        ConstantSource input (0.0f);
        ConstantSource control (c.to);
        ModDelay unit;
        unit.setInput (&input);
        unit.setDelayLengthInput (&control);

        // The first control segment ramps up from 0; from sample 8 on the control value is c.to.
        pull (unit, 8);
        unit.setDelayLength (c.from);
        unit.setUpdateInterval (9);

        pull (unit, 1);
        EXPECT_FLOAT_EQ (unit.getDelayLength(), c.from + (c.to - c.from) * 0.125f);

        pull (unit, 7);
        EXPECT_NEAR (unit.getDelayLength(), c.afterEight, 1.0e-4f);

        pull (unit, 1);
        EXPECT_NEAR (unit.getDelayLength(), c.afterNine, 1.0e-4f);
    }
}

TEST (ModDelay, LongestDelayIsARealDelay)
{
    const ScopedFlushToZero ftz;

    struct Case
    {
        const char* what;
        float requested;
        float olderWeight; // share of the sample the full line length back
    };

    // Requests beyond the line are held at its length.
    const Case cases[] = {
        { "the longest delay", (float) ModDelay::kLineLength, 1.0f },
        { "half a sample less", (float) ModDelay::kLineLength - 0.5f, 0.5f },
        { "a request beyond the line", 2.0f * (float) ModDelay::kLineLength, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SequenceSource input (counting (ModDelay::kLineLength + 8 * kBlock));
        ModDelay unit;
        unit.setInput (&input);
        unit.setDelayLength (c.requested);

        // Past the line's length, each input value n comes back as the value kLineLength before.
        for (int done = 0; done < ModDelay::kLineLength + 4 * kBlock; done += kBlock)
            pull (unit, kBlock);

        const float first = (float) input.position + 1.0f;
        const auto out = pull (unit, kBlock);

        for (int i = 0; i < kBlock; ++i)
        {
            const float older = first + (float) i - (float) ModDelay::kLineLength;
            ASSERT_EQ (out[(size_t) i], c.olderWeight * older + (1.0f - c.olderWeight) * (older + 1.0f)) << "sample " << i;
        }
    }
}
