/*
 * Checks the level curves of two envelopes and the pitch-like glide of Portamento sample by
 * sample. An envelope multiplies its input, so a constant 1 at the input makes the output the
 * level itself. A typical test adds slopes as a time in milliseconds and a target level, starts
 * them with setCurrentSlope (0) and then pulls samples. Each pull moves the unit on, so successive
 * calls of levels continue one curve and their order and lengths matter. Many tests run at 1000
 * Hz, where one millisecond is one sample and the expected values can be worked out by hand.
 */
#include "dsp/envelopes/CubicEnv.h"
#include "dsp/DspTestUtils.h"
#include "dsp/envelopes/Envelope.h"
#include "dsp/envelopes/Portamento.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
/** Pulls n samples of the envelope applied to a constant 1 (its level curve). */
std::vector<float> levels (Processor& unit, int n)
{
    std::vector<float> out ((size_t) n);
    // Advances the unit by n samples. Some tests drop the result and call this just to let time
    // pass.
    unit.process (out.data(), n);
    return out;
}

/** An attack-release envelope at 1000 Hz: (10 ms, 1) then (20 ms, 0). */
struct AttackRelease : public ::testing::Test
{
    AttackRelease()
    {
        envelope.setInput (&one);
        envelope.setSamplingRate (1000.0f);
        // At 1000 Hz these are 10 samples up in steps of 0.1 and 20 samples down in steps of 0.05.
        envelope.addSlope (10.0f, 1.0f);
        envelope.addSlope (20.0f, 0.0f);
    }

    ConstantSource one{ 1.0f };
    Envelope envelope;
};
} // namespace

TEST_F (AttackRelease, RisesAndFallsInStraightLinesThenIdles)
{
    EXPECT_EQ (envelope.getCurrentLevel(), 0.0f);
    // Index 2 is one past the last slope and stands for idle, the state before a start and after
    // the release.
    EXPECT_EQ (envelope.getCurrentSlope(), 2);

    envelope.setCurrentSlope (0);
    // 10 samples of attack, 20 of release and 10 of idling.
    const auto out = levels (envelope, 40);

    // The first sample has already taken a step: sample 0 is 0.1, not 0, and sample 9 is the tenth
    // step.
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (out[(size_t) i], 0.1f * (float) (i + 1), 1e-6f) << "sample " << i;

    // Arrival must be exact, although the samples on the way may be off by 1e-6: a slope ends on
    // its target, not on a sum of rounded steps.
    EXPECT_EQ (out[9], 1.0f);

    for (int i = 10; i < 30; ++i)
        EXPECT_NEAR (out[(size_t) i], 1.0f - 0.05f * (float) (i - 9), 1e-6f) << "sample " << i;

    // Sample 29 is the last of the release and is checked once more, now for an exact 0.
    for (int i = 29; i < 40; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f) << "sample " << i;

    EXPECT_EQ (envelope.getCurrentSlope(), 2);
}

TEST_F (AttackRelease, RestartDuringTheLastSlopeMovesByTheResetFactor)
{
    struct Case
    {
        // The factor is the part of the level given up at a restart. From 0.75, factor 1 starts at
        // 0 and gives 0 + 1 / 10 = 0.1; factor 0 stays and gives 0.75 + 0.25 / 10 = 0.775; factor
        // 0.5 starts at 0.375 and gives 0.375 + 0.625 / 10 = 0.4375.
        float resetFactor, firstSample;
    };

    // 5 samples into the release the level is 0.75; the restart rises 10 steps to 1.
    for (const Case c : { Case{ 1.0f, 0.1f }, Case{ 0.0f, 0.775f }, Case{ 0.5f, 0.4375f } })
    {
        envelope.setResetFactor (c.resetFactor);
        // Each case begins where the last one left the envelope, but the attack takes 10 samples
        // from whatever level it starts at. After 15 samples the level is therefore 1 - 5 * 0.05 =
        // 0.75 in every case.
        envelope.setCurrentSlope (0);
        levels (envelope, 15);
        ASSERT_NEAR (envelope.getCurrentLevel(), 0.75f, 1e-6f);

        envelope.setCurrentSlope (0);
        EXPECT_NEAR (levels (envelope, 1)[0], c.firstSample, 1e-6f) << "reset factor " << c.resetFactor;
    }
}

TEST (Envelope, ReaimedSlopeArrivesAtItsNewLevelAtItsNewEnd)
{
    ConstantSource one (1.0f);
    Envelope envelope;
    envelope.setInput (&one);
    envelope.setSamplingRate (1000.0f);
    envelope.addSlope (10.0f, 1.5f);
    envelope.addSlope (20.0f, 0.0f);
    envelope.reset();
    envelope.setCurrentSlope (0);

    // The slope heads for 1.5 in 10 samples, 0.15 each, so the second sample is 0.3.
    EXPECT_NEAR (levels (envelope, 2)[1], 0.3f, 1e-6f);
    // The new time counts from the start of the slope, not from now: 2 of the 5 samples are gone,
    // so the 0.2 still to go is spread over 3 samples.
    envelope.setSlope (5.0f, 0.5f, 0);
    const auto out = levels (envelope, 3);
    EXPECT_NEAR (out[0], 0.3f + 0.2f / 3.0f, 1e-6f);
    EXPECT_EQ (out[2], 0.5f);
    // The re-aimed slope ended with its third sample, so the next one is already current.
    EXPECT_EQ (envelope.getCurrentSlope(), 1);
}

TEST (Envelope, ChangingAnArrivedSustainMovesAtOnce)
{
    ConstantSource one (1.0f);
    Envelope envelope;
    envelope.setInput (&one);
    envelope.setSamplingRate (1000.0f);
    envelope.addSlope (1.0f, 0.8f);
    envelope.addSlope (10000000.0f, 0.8f); // sustain
    envelope.addSlope (5.0f, 0.0f);
    envelope.setCurrentSlope (0);
    // One sample of attack, then nine in the sustain, which starts on its own target and so counts
    // as arrived.
    levels (envelope, 10);

    // Spread over the sustain's ten million samples, the change of 0.5 would be inaudibly slow. An
    // arrived slope therefore takes the new level with its next sample.
    envelope.setSlope (10000000.0f, 0.3f, 1);
    EXPECT_EQ (levels (envelope, 1)[0], 0.3f);
}

TEST (Envelope, ZeroTimeSlopeEndsAtItsFirstSample)
{
    ConstantSource one (1.0f);
    Envelope envelope;
    envelope.setInput (&one);
    envelope.addSlope (0.0f, 1.0f);
    // A negative time behaves like zero: the slope takes one sample and lands on its level, so the
    // two slopes fill out[0] and out[1].
    envelope.addSlope (-5.0f, 0.25f);
    envelope.reset();
    envelope.setCurrentSlope (0);
    const auto out = levels (envelope, 3);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_EQ (out[1], 0.25f);
    EXPECT_TRUE (allFinite (out));
}

TEST (Envelope, SamplingRateRescalesSlopesInSamples)
{
    Envelope envelope;
    envelope.addSlope (10.0f, 1.0f);
    // The slope was added at the earlier rate. Its length in samples must be converted (10 ms are
    // 960 samples at 96000 Hz), or the duration read back would no longer be 10 ms.
    envelope.setSamplingRate (96000.0f);
    EXPECT_NEAR (envelope.getSlopeDuration (0), 10.0f, 1e-4f);
}

TEST (CubicEnv, CurveBendsTheSlopeThroughItsMidpoint)
{
    struct Case
    {
        // The curve value is the fraction of the way covered at half time; 0.5 is a straight line.
        float curve, atHalf;
    };

    for (const Case c : { Case{ 0.25f, 0.25f }, Case{ 0.5f, 0.5f }, Case{ 0.75f, 0.75f } })
    {
        ConstantSource one (1.0f);
        CubicEnv envelope;
        envelope.setInput (&one);
        envelope.setSamplingRate (1000.0f);
        envelope.addSlope (100.0f, 1.0f, c.curve);
        envelope.addSlope (100.0f, 0.0f, 0.5f);
        EXPECT_EQ (envelope.getCurrentLevel(), 0.0f);

        envelope.setCurrentSlope (0);
        const auto out = levels (envelope, 100);
        // Index 49 is step 50 of 100, the exact middle of the slope.
        EXPECT_NEAR (out[49], c.atHalf, 1e-5f) << "curve " << c.curve;
        EXPECT_EQ (out[99], 1.0f) << "curve " << c.curve;

        // At 0.25 the parabola is t * t and flat at its start; at 0.75 it is 2t - t * t and flat
        // at its end. Near a flat end the smallest error would show as a step backwards.
        for (int i = 1; i < 100; ++i)
            ASSERT_GE (out[(size_t) i], out[(size_t) i - 1]) << "curve " << c.curve << " sample " << i;

        if (c.curve == 0.5f)
        {
            EXPECT_NEAR (out[19], 0.2f, 1e-5f); // a straight line
        }
    }
}

TEST (CubicEnv, ArrivedSustainGlidesToANewLevelWithLevelSmoothing)
{
    // A one-pole of 10 ms at 1000 Hz: each sample covers 1 - e^-0.1 of what is left.
    const double share = 1.0 - std::exp (-0.1);

    for (const bool smoothed : { false, true })
    {
        SCOPED_TRACE (smoothed ? "smoothed" : "jumping");
        ConstantSource one (1.0f);
        CubicEnv envelope;
        envelope.setInput (&one);
        envelope.setSamplingRate (1000.0f);
        envelope.addSlope (1.0f, 0.8f, 0.5f);
        envelope.addSlope (10000000.0f, 0.8f, 0.5f); // sustain
        envelope.addSlope (5.0f, 0.0f, 0.5f);

        if (smoothed)
            envelope.setLevelSmoothing (0.01f);

        envelope.setCurrentSlope (0);
        // Nine of the ten samples lie in the sustain, which has arrived and can be changed.
        levels (envelope, 10);

        envelope.setSlope (10000000.0f, 0.3f, 1);
        // 300 samples are 30 time constants. What is left of the 0.5 is then about 5e-14, far
        // below the float spacing at 0.3, so the exact comparison further down is fair.
        const auto glide = levels (envelope, 300);

        if (! smoothed)
        {
            // Without smoothing the level jumps, as it does in Envelope.
            EXPECT_EQ (glide[0], 0.3f);
            continue;
        }

        double expected = 0.8;

        for (int i = 0; i < 20; ++i)
        {
            // The first step goes from 0.8 to about 0.752, since share is about 0.095.
            expected = expected + (0.3 - expected) * share;
            ASSERT_NEAR (glide[(size_t) i], expected, 1.0e-6) << "sample " << i;
        }

        EXPECT_EQ (glide.back(), 0.3f) << "settles on the level";

        // A change during the glide goes on from where it is; a release starts from there too.
        envelope.setSlope (10000000.0f, 0.6f, 1);
        const float before = envelope.getCurrentLevel();
        EXPECT_NEAR (levels (envelope, 1)[0], before + (0.6f - before) * (float) share, 1.0e-6f);
        levels (envelope, 5);
        // Six samples into the glide the level is about 0.44, still well short of 0.6. The release
        // must fall from there and not finish the glide first.
        const float atRelease = envelope.getCurrentLevel();
        envelope.setCurrentSlope (2);
        EXPECT_LT (levels (envelope, 1)[0], atRelease);
        // The release lasts 5 samples, so eleven samples after its start the envelope idles at
        // exactly 0.
        EXPECT_EQ (levels (envelope, 10)[9], 0.0f);
    }
}

TEST (CubicEnv, GlideGoesOnIntoAFollowingSlopeOfTheSameLevel)
{
    // A decay that has arrived (it starts on its level) ends half-way through a glide; the sustain
    // after it, of the same level, takes the glide over without a step.
    ConstantSource one (1.0f);
    CubicEnv envelope;
    envelope.setInput (&one);
    envelope.setSamplingRate (1000.0f);
    envelope.addSlope (1.0f, 0.8f, 0.5f);
    envelope.addSlope (5.0f, 0.8f, 0.5f);        // decay
    envelope.addSlope (10000000.0f, 0.8f, 0.5f); // sustain
    envelope.setLevelSmoothing (0.01f);
    envelope.setCurrentSlope (0);
    // One sample of attack and one of decay, which leaves four samples of the decay.
    levels (envelope, 2);
    ASSERT_EQ (envelope.getCurrentSlope(), 1);

    // The decay and the sustain are moved together; the glide can be handed on because both aim at
    // the same level.
    envelope.setSlope (5.0f, 0.3f, 1);
    envelope.setSlope (10000000.0f, 0.3f, 2);
    // The decay ends after four samples with the level near 0.635. A sustain that began on its own
    // level would drop 0.335 at once, against about 0.048 for the glide's first step.
    const auto out = levels (envelope, 250);
    ASSERT_EQ (envelope.getCurrentSlope(), 2);

    // A one-pole's steps shrink all the way, so its first step, 0.8 - out[0], bounds the others.
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE (out[i - 1] - out[i], 0.8f - out[0] + 1.0e-6f) << "sample " << i << ": no step larger than the glide's first";

    EXPECT_EQ (out.back(), 0.3f);
}

TEST (CubicEnv, ZeroTimeSlopeLastsOneMillisecond)
{
    ConstantSource one (1.0f);
    CubicEnv envelope;
    envelope.setInput (&one);
    // One millisecond is four samples here, so the ramp rises by 0.25 a sample. Envelope differs:
    // its zero-time slope takes a single sample.
    envelope.setSamplingRate (4000.0f);
    envelope.addSlope (0.0f, 1.0f, 0.5f);
    envelope.addSlope (1.0f, 0.0f, 0.5f);
    envelope.setCurrentSlope (0);

    const auto ramp = levels (envelope, 4);
    EXPECT_NEAR (ramp[0], 0.25f, 1e-6f);
    EXPECT_NEAR (ramp[1], 0.5f, 1e-6f);
    EXPECT_EQ (ramp[3], 1.0f);
}

TEST (EnvelopeLongSlopes, FollowTheirCurveAndArriveWithoutAStep)
{
    // Releases, decays and attacks of up to 48 s (eight synced beats at 10 bpm) run for millions
    // of samples at high rates. Each slope must stay on its line or parabola all the way, so that
    // the exact level it lands on at its end is no audible step (a straight slope is curve 0.5).
    struct Case
    {
        bool curved;
        float rate, ms, from, to, curve;
    };

    const Case cases[] = {
        { true, 192000.0f, 10000.0f, 1.0f, 0.0f, 0.75f }, // amplitude release
        { true, 192000.0f, 10000.0f, 1.0f, 0.5f, 0.75f }, // amplitude decay to a sustain
        { true, 192000.0f, 10000.0f, 0.0f, 1.0f, 0.25f }, // amplitude attack
        { true, 44100.0f, 48000.0f, 1.0f, 0.0f, 0.75f },  // synced release at a slow tempo
        { false, 24000.0f, 48000.0f, 1.0f, 0.0f, 0.5f },  // filter envelope at the control rate of 192 kHz
        { false, 192000.0f, 10000.0f, 1.0f, 0.3f, 0.5f },
    };

    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        ConstantSource one (1.0f);
        CubicEnv cubic;
        Envelope straight;
        Processor& unit = c.curved ? static_cast<Processor&> (cubic) : straight;
        unit.setInput (&one);
        unit.setSamplingRate (c.rate);

        // Slope 0 jumps to the start level, slope 1 is the one measured.
        if (c.curved)
        {
            cubic.addSlope (0.0f, c.from, 0.5f);
            cubic.addSlope (c.ms, c.to, c.curve);
            cubic.setCurrentSlope (0);
        }
        else
        {
            straight.addSlope (0.0f, c.from);
            straight.addSlope (c.ms, c.to);
            straight.setCurrentSlope (0);
        }

        const auto slope = [&]
        { return c.curved ? cubic.getCurrentSlope() : straight.getCurrentSlope(); };

        // Pulled singly so that slope 1 begins exactly at the start of the next block. The jump
        // takes one sample in Envelope but a whole millisecond in CubicEnv.
        while (slope() == 0)
            levels (unit, 1);

        // The parabola of the slope's set-up, evaluated exactly.
        const double n = (double) c.ms * (double) c.rate / 1000.0;
        const double distance = (double) c.to - c.from;
        // Zero for a straight slope. From 1 to 0 with curve 0.75 it is 1 - 2 * (-0.75 + 1) = 0.5.
        const double bend = ((double) c.to + c.from) - 2.0 * ((double) c.curve * distance + c.from);
        // The first step of the slope; acceleration is what each later step adds. Over n steps
        // they sum to (distance - 2 * bend + 2 * bend / n) + (2 * bend - 2 * bend / n) = distance,
        // so the curve ends on its target.
        const double velocity = (distance - 2.0 * bend) / n + 2.0 * bend / (n * n);
        const double acceleration = 4.0 * bend / (n * n);

        double worst = 0.0;
        float lastBeforeEnd = 0.0f;
        std::vector<float> block (256);

        for (long k = 1; slope() == 1;)
        {
            unit.process (block.data(), (int) block.size());

            // Stops short of sample n, where the envelope lands on its level whatever error it has
            // gathered. The rest of the last block belongs to the state after the slope.
            for (size_t i = 0; i < block.size() && (double) k < n; ++i, ++k)
            {
                const double exact = c.from + (double) k * velocity + acceleration * (double) k * (double) (k - 1) / 2.0;
                worst = std::max (worst, std::abs (block[i] - exact));
                lastBeforeEnd = block[i];
            }
        }

        EXPECT_LT (worst, 1e-4) << c.rate << " Hz, " << c.ms << " ms, curve " << c.curve;
        // The last sample before the end already lies within 1e-4 of the target, so the landing
        // itself is a step of at most that size.
        EXPECT_NEAR (lastBeforeEnd, c.to, 1e-4f) << c.rate << " Hz, " << c.ms << " ms, curve " << c.curve;
    }
}

TEST (Portamento, GlidesInAnSShapeWhoseLengthFollowsTheRate)
{
    struct Case
    {
        // A higher rate means a longer glide: ten times the rate takes about five times as many
        // samples to the half-way point.
        float rate;
        int halfWay, ninetyPercent;
    };

    for (const Case c : { Case{ 50.0f, 577, 1160 }, Case{ 500.0f, 3060, 7357 } })
    {
        ConstantSource step (1.0f);
        Portamento glide;
        glide.setInput (&step);
        glide.setRate (c.rate);

        std::vector<float> out (40000);

        // Blocks of 250 samples continue one glide, as the unit keeps its state between calls.
        for (size_t start = 0; start < out.size(); start += 250)
            glide.process (out.data() + start, 250);

        // Counts samples from 1. If the value is never reached the result is out.size() + 1, which
        // fails the comparison.
        const auto samplesTo = [&out] (float value)
        { return (int) (std::find_if (out.begin(), out.end(), [value] (float y)
                                      { return y >= value; }) -
                        out.begin()) +
                 1; };

        EXPECT_EQ (out[0], 0.0f);
        EXPECT_EQ (samplesTo (0.5f), c.halfWay) << "rate " << c.rate;
        EXPECT_EQ (samplesTo (0.9f), c.ninetyPercent) << "rate " << c.rate;
        EXPECT_NEAR (out.back(), 1.0f, 1e-5f);

        if (c.rate == 50.0f)
        {
            // The first output after a step is exactly 0, then the glide starts with zero slope.
            EXPECT_NEAR (out[1], 5.1e-8f, 0.1e-8f);
            EXPECT_NEAR (out[2], 2.6e-7f, 0.1e-7f);
        }
    }
}

TEST (Portamento, InitializeStartsWithoutAGlideAndSetRateContinuesFromTheOutput)
{
    ConstantSource input (440.0f);
    Portamento glide;
    glide.setInput (&input);
    glide.setRate (200.0f);
    // Puts the output on 440 at once, so the samples below must be level from the first one on.
    glide.initialize (440.0f);

    for (float sample : levels (glide, 64))
        ASSERT_NEAR (sample, 440.0f, 440.0f * 1e-6f);

    input.value = 880.0f;
    // 300 samples are less than half the glide even at rate 50, where half-way takes 577, so the
    // rate changes while the output is still moving.
    const float before = levels (glide, 300).back();
    glide.setRate (20.0f);
    const float after = levels (glide, 1)[0];
    EXPECT_NEAR (after, before, 1.0f); // no jump when the rate changes mid-glide
    EXPECT_NEAR (levels (glide, 4000).back(), 880.0f, 880.0f * 1e-5f);
}

TEST (Portamento, NegativeRateGlidesLikeZero)
{
    ConstantSource step (1.0f);
    Portamento glide, zero;
    glide.setInput (&step);
    zero.setInput (&step);
    glide.setRate (-100.0f);
    zero.setRate (0.0f);

    // The rate reads back as it was set; the limit at zero shows just in the glide.
    EXPECT_EQ (glide.getRate(), -100.0f);
    EXPECT_EQ (levels (glide, 100), levels (zero, 100));
}
