/*
 * Checks the feedback delay sample by sample: how requested lengths are limited, how a new length
 * fades in, what reset clears, how repeats decay, and how a rate change resizes the line. The
 * inputs are chosen so that an output sample tells where it was read: a counting ramp gives the
 * distance back, a constant separates cleared line from new input, and an impulse marks each pass
 * through the loop. Each case builds its own unit, so no line contents carry over between cases.
 */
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

/** Pulls n samples in blocks of at most kBlock. */
std::vector<float> pullSamples (Processor& unit, int n)
{
    std::vector<float> out ((size_t) n);

    // The last block may be shorter: 3000 samples are 11 blocks of 256 and one of 184.
    for (int done = 0; done < n; done += kBlock)
        unit.process (out.data() + done, std::min (kBlock, n - done));

    return out;
}

std::vector<float> impulse (float amplitude, int n)
{
    // n must be at least 1, since the first sample is written unconditionally.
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

    // No rate is set here, so the upper limit is that of a new unit, 441000, or ten seconds at
    // 44100 Hz.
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

TEST (FeedbackDelay, NewLengthFadesInFromTheOneHeard)
{
    // A counting input shows how far back each output sample reaches: t + 1 - delay.
    constexpr int fade = 220; // 5 ms at 44100 Hz

    struct Case
    {
        const char* name;
        int from, to, then; // then: a length set half-way through the first fade, or 0
    };

    const Case cases[] = {
        { "shorter", 2000, 500, 0 },
        { "longer: what was written that far back, not what the line held before", 500, 2000, 0 },
        { "set again during the fade: follows when it ends", 2000, 500, 1500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> counting (10000);

        for (size_t t = 0; t < counting.size(); ++t)
            counting[t] = (float) (t + 1);

        SequenceSource input (counting);
        FeedbackDelay unit;
        unit.setInput (&input);
        unit.setDelayLength (c.from);
        // 3000 samples are more than the longest delay of 2000, so both the old and the new length
        // read samples that were really written.
        pullSamples (unit, 3000);

        unit.setDelayLength (c.to);
        const auto first = pullSamples (unit, fade / 2);

        if (c.then > 0)
            unit.setDelayLength (c.then);

        auto out = first;
        const auto rest = pullSamples (unit, 3 * fade);
        out.insert (out.end(), rest.begin(), rest.end());

        // Input sample k after the change has the value 3000 + k + 1, and subtracting the output
        // leaves the delay. On a ramp, a mix of two read points looks like a delay between them:
        // from 2000 to 500, the first sample mixes in 1/220 of the new one and reads as 2000 -
        // 1500 / 220, about 1993.2.
        const auto reach = [&out] (int k)
        { return (float) (3000 + k + 1) - out[(size_t) k]; };

        for (int k = 0; k < fade; ++k)
        {
            const float share = (float) (k + 1) / (float) fade;
            ASSERT_NEAR (reach (k), (float) c.from + share * (float) (c.to - c.from), 0.01f) << "sample " << k << " of the fade";
        }

        const int last = c.then > 0 ? c.then : c.to;

        if (c.then > 0)
        {
            // The second fade starts at sample 220, so sample 329 is its 110th and half-way: from
            // 500 to 1500 that is a delay of 1000.
            ASSERT_NEAR (reach (fade + fade / 2 - 1), (float) c.to + 0.5f * (float) (c.then - c.to), 0.01f) << "then to " << c.then;
        }

        // Even two fades in a row end by sample 440, so at 660 a single whole-sample delay is read
        // and the match is exact.
        ASSERT_EQ (reach (3 * fade), (float) last);
    }
}

TEST (FeedbackDelay, ResetForgetsTheLineAndTakesTheLengthAtOnce)
{
    ConstantSource input (1.0f);
    FeedbackDelay unit;
    unit.setInput (&input);
    unit.setDelayLength (300);
    pullSamples (unit, 1000);

    unit.setDelayLength (700);
    unit.reset();
    const auto out = pullSamples (unit, 1000);

    // Ones before sample 300 would mean the line kept its old input; ones from 300 on, that the
    // old length was still in use.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (out[(size_t) i], i < 700 ? 0.0f : 1.0f) << "sample " << i;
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

    // Above the minimum of 256 and no multiple of the block size, so repeats fall at different
    // places within the blocks.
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
            // The first 300 samples give -1 and must be silent, as the input is heard only through
            // the line. Sample 300 is repeat 0, at full amplitude because the feedback level acts
            // only on what returns; sample 600 is repeat 1.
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

    // The maximum is ten seconds of the rate, cut to the prepared line if there is one. Unusable
    // rates leave the shortest delay of 256, and a huge one stops at 7680000.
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
        // Set before the rate, so the rate change itself has to cut it: at 22050 Hz it becomes
        // 220500, at 48000 Hz it stays.
        unit.setDelayLength (400000);

        if (c.preparedFor > 0.0f)
            unit.prepare (c.preparedFor);

        unit.setSamplingRate (c.rate);

        EXPECT_EQ (unit.getMaxDelayLength(), c.expectedMaximum);
        EXPECT_EQ (unit.getDelayLength(), std::max (256, std::min (400000, c.expectedMaximum)));
        EXPECT_TRUE (unit.invariant());

        // NaN is not equal to itself, so that case needs its own test. The rate must arrive as
        // given, even where the unit's own line cannot use it.
        const auto same = [&c] (float r)
        { return r == c.rate || (std::isnan (r) && std::isnan (c.rate)); };
        EXPECT_TRUE (same (input.getSamplingRate()));
        EXPECT_TRUE (same (loopEnd.getSamplingRate()));
    }
}
