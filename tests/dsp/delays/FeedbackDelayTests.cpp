#include "dsp/DspTestUtils.h"
#include "dsp/delays/FeedbackDelay.h"
#include "dsp/mapping/Gain.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr int kBlock = 256;

/** Shows the read-and-write position. */
class FeedbackDelayProbe : public FeedbackDelay
{
public:
    using FeedbackDelay::position;
};

/** Pulls n samples in blocks of at most kBlock. */
std::vector<float> pullSamples (Processor& unit, int n)
{
    std::vector<float> out ((size_t) n);

    for (int done = 0; done < n; done += kBlock)
        unit.process (out.data() + done, std::min (kBlock, n - done));

    return out;
}

std::vector<float> impulse (float amplitude, int n)
{
    std::vector<float> samples ((size_t) n, 0.0f);
    samples[0] = amplitude;
    return samples;
}
}

TEST (FeedbackDelay, LengthStaysBetweenTheShortestDelayAndTheLine)
{
    struct Case
    {
        int requested;
        int expected;
    };

    const Case cases[] = {
        { 10, 256 },
        { -5, 256 },
        { INT_MIN, 256 },
        { 1000, 1000 },
        { 441000, 441000 },
        { 441001, 441000 },
        { INT_MAX, 441000 },
    };

    for (const auto& c : cases)
    {
        FeedbackDelay unit;
        unit.setDelayLength (c.requested);
        EXPECT_EQ (unit.getDelayLength(), c.expected) << "requested " << c.requested;
        EXPECT_TRUE (unit.invariant());
    }
}

TEST (FeedbackDelay, ShorterLengthWrapsThePosition)
{
    ConstantSource input (0.0f);
    FeedbackDelayProbe unit;
    unit.setInput (&input);
    unit.setDelayLength (2000);

    for (int b = 0; b < 6; ++b)
    {
        std::vector<float> block (250);
        unit.process (block.data(), 250);
    }

    ASSERT_EQ (unit.position, 1500);
    unit.setDelayLength (1000);
    EXPECT_EQ (unit.position, 500);
}

TEST (FeedbackDelay, ImpulseReturnsEveryLengthScaledByTheFeedbackLevel)
{
    struct Case
    {
        float feedback;
        float amplitude;
        std::vector<float> repeats;
    };

    // Loop outputs of 1e-15 or less are not written back.
    const Case cases[] = {
        { 0.5f, 1.0f, { 1.0f, 0.5f, 0.25f, 0.125f } },
        { 0.0f, 1.0f, { 1.0f, 0.0f, 0.0f } },
        { -0.5f, 4.0f, { 4.0f, -2.0f, 1.0f } },
        { 1.0f, 1.0e-15f, { 1.0e-15f, 0.0f, 0.0f } },
        { 1.0f, 2.0e-15f, { 2.0e-15f, 2.0e-15f, 2.0e-15f } },
    };

    constexpr int length = 300;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("feedback " + std::to_string (c.feedback) + ", amplitude " + std::to_string (c.amplitude));
        const int total = length * ((int) c.repeats.size() + 1);
        SequenceSource input (impulse (c.amplitude, total + 1));
        Gain loop;
        FeedbackDelay unit;
        unit.setInput (&input);
        unit.setDelayLength (length);
        unit.setFeedbackLoop (&loop, &loop);
        unit.setFeedbackLevel (c.feedback);

        const auto out = pullSamples (unit, total);

        for (int i = 0; i < total; ++i)
        {
            const int repeat = i / length - 1;
            const float expected = (i % length == 0 && repeat >= 0) ? c.repeats[(size_t) repeat] : 0.0f;
            ASSERT_EQ (out[(size_t) i], expected) << "sample " << i;
        }
    }
}

TEST (FeedbackDelay, RateChangeSizesTheLineAndReachesInputAndLoop)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float preparedFor; // 0: never prepared
        float rate;
        int expectedMaximum;
    };

    const Case cases[] = {
        { 0.0f, 48000.0f, 480000 },
        { 0.0f, 22050.0f, 220500 },
        { 96000.0f, 48000.0f, 480000 },
        { 96000.0f, 192000.0f, 960000 }, // beyond the prepared rate: the whole line
        { 0.0f, nan, 256 },
        { 0.0f, -44100.0f, 256 },
        { 0.0f, 1.0e30f, 7680000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("prepared for " + std::to_string (c.preparedFor) + ", rate " + std::to_string (c.rate));
        ConstantSource input;
        ConstantSource loopEnd;
        FeedbackDelay unit;
        unit.setInput (&input);
        unit.setFeedbackLoop (nullptr, &loopEnd);
        unit.setDelayLength (400000);

        if (c.preparedFor > 0.0f)
            unit.prepare (c.preparedFor);

        unit.setSamplingRate (c.rate);

        EXPECT_EQ (unit.getMaxDelayLength(), c.expectedMaximum);
        EXPECT_EQ (unit.getDelayLength(), std::max (256, std::min (400000, c.expectedMaximum)));
        EXPECT_TRUE (unit.invariant());

        const auto same = [&c] (float r)
        { return r == c.rate || (std::isnan (r) && std::isnan (c.rate)); };
        EXPECT_TRUE (same (input.getSamplingRate()));
        EXPECT_TRUE (same (loopEnd.getSamplingRate()));
    }
}
