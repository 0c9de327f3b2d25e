/*
 * Checks the tube, limiter, bypass, mute and phaser against values worked out from their settings.
 * A test wires a source to a unit, sets it up, pulls blocks through it and looks at the samples,
 * the unit's level or the counters of its sources. Units keep their state from one pull to the
 * next, so the number and order of pulls is part of each expectation. The limiter, bypass and mute
 * tests set no sampling rate: their sample counts rest on a default of 44100 Hz.
 */
#include "dsp/filters/BiQuad.h"
#include "dsp/mapping/Gain.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/Mute.h"
#include "dsp/effects/Phaser.h"
#include "dsp/ResponseTestUtils.h"
#include "dsp/effects/SmoothBypass.h"
#include "dsp/effects/Tube.h"
#include "dsp/effects/TubeShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr float kRate = 44100.0f;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes exactly one process call, so one pull is one block and raises a pull counter by one,
// whatever n is.
std::vector<float> pull (Processor& unit, int n)
{
    std::vector<float> out ((size_t) n);
    unit.process (out.data(), n);
    return out;
}

/** A gain that counts how often it is pulled. */
struct CountingGain : public Gain
{
    // Counts calls, not samples, then lets the plain gain do the work, so counting leaves the
    // sound unchanged.
    void process (float* buffer, int n) override
    {
        ++pullCount;
        Gain::process (buffer, n);
    }

    int pullCount = 0;
};

/** A constant source that counts its resets. */
struct ResettableSource : public ConstantSource
{
    using ConstantSource::ConstantSource;

    // Replaces the base class's reset and only counts, so the constant goes on as before.
    void reset() override
    {
        ++resetCount;
    }

    int resetCount = 0;
};
}

//==============================================================================
TEST (Tube, ShapesKnownLevels)
{
    struct Case
    {
        float x;
        float expected;
        float tolerance;
    };

    // The values below the ceiling follow 0.5·x² + √2·x: at 0.5 that is 0.125 + 0.70711 = 0.83211,
    // at -3 it is 4.5 - 4.24264 = 0.25736. At 1 the parabola would reach 1.91421, which the
    // ceiling brings down to 0.99957.
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0e-6f },
        { 0.5f, 0.832107f, 1.0e-5f }, // below the ceiling: the parabola itself
        { 1.0f, 0.99957f, 1.0e-5f },  // on the ceiling
        { 2.0f, 0.99999f, 1.0e-5f },
        { -1.4142135f, -1.0f, 1.0e-6f }, // the parabola's lowest point
        { -3.0f, 0.2574f, 1.0e-4f },     // folds back below it
    };

    for (const auto& c : cases)
    {
        ConstantSource source (c.x);
        Tube tube;
        tube.setInput (&source);
        // 16 samples are four whole groups of four, so the last sample is shaped like the first.
        const auto out = pull (tube, 16);
        EXPECT_NEAR (out[0], c.expected, c.tolerance) << "x = " << c.x;
        EXPECT_EQ (out[15], out[0]);
    }
}

TEST (Tube, LeavesSamplesAfterTheLastGroupOfFourAsPulled)
{
    ConstantSource source (0.5f);
    Tube tube;
    tube.setInput (&source);
    // Six samples hold one whole group, 0 to 3; samples 4 and 5 come out as the source gave them.
    // A caller who wants every sample shaped has to pull a multiple of four.
    const auto out = pull (tube, 6);

    EXPECT_NEAR (out[3], 0.832107f, 1.0e-5f);
    EXPECT_EQ (out[4], 0.5f);
    EXPECT_EQ (out[5], 0.5f);
}

TEST (Tube, VectorPathMatchesTheScalarReference)
{
    std::vector<float> inputs;

    // Covers -10 to 10 in steps of 0.00025, 80001 values.
    for (int i = -40000; i <= 40000; ++i)
        inputs.push_back ((float) i * 0.00025f);

    // 3e19 is finite, but its square, 9e38, is beyond the largest float (about 3.4e38), so it
    // overflows inside the shaper; the square of 1e9 still fits.
    for (float x : { 1.0e3f, -1.0e3f, 1.0e9f, -1.0e9f, 3.0e19f, -3.0e19f, kInfinity, -kInfinity, kNaN })
        inputs.push_back (x);

    // The vector path works on groups of four. The 80001 + 9 = 80010 values leave a remainder of
    // 2, so two zeros are added.
    while (inputs.size() % 4 != 0)
        inputs.push_back (0.0f);

    // A shuffled copy puts quiet and loud samples, and non-finite ones, in the same group of four,
    // where the vector path may not take its shortcut for quiet groups.
    const size_t sorted = inputs.size();
    inputs.insert (inputs.end(), inputs.begin(), inputs.end());
    std::shuffle (inputs.begin() + (long) sorted, inputs.end(), std::mt19937 (5));

    auto vector = inputs;
    auto scalar = inputs;
    Tube::shapeVector (vector.data(), (int) vector.size());
    Tube::shapeScalar (scalar.data(), (int) scalar.size());

    // Compares bits, so that a difference in the sign of zero or in a NaN pattern counts too.
    for (size_t i = 0; i < inputs.size(); ++i)
        ASSERT_EQ (std::memcmp (&vector[i], &scalar[i], sizeof (float)), 0) << "x = " << inputs[i] << ": " << vector[i] << " != " << scalar[i];
}

TEST (Tube, CeilingRoundsToOneWhereverTheBlockShaperSkipsItInSaturation)
{
    // Every float parabola value above the saturation test's upper end, up to and past the
    // sigmoid argument's cap: the ceiling's own operations must give exactly 1 there.
    using V = Simd::Float4;
    const float firstSaturated = 20.0f;
    const float wellPastTheCap = 1.1e3f;
    int checked = 0;

    // Positive floats follow each other as their bit patterns do.
    uint32_t bits, lastBits;
    // Adding 1 to the bits of a positive float gives the next larger float, so counting from the
    // bits of 20 to those of 1100 visits each float between them, about 48.9 million, four at a
    // time.
    std::memcpy (&bits, &firstSaturated, sizeof (bits));
    std::memcpy (&lastBits, &wellPastTheCap, sizeof (lastBits));

    for (; bits < lastBits; bits += 4)
    {
        float values[4], distances[4], shaped[4];

        for (uint32_t i = 0; i < 4; ++i)
        {
            const uint32_t b = bits + i;
            std::memcpy (&values[i], &b, sizeof (float));
        }

        const V parabola = Simd::load<V> (values, 0);
        Simd::store (Simd::absolute (parabola - V (TubeShaper::kSaturationCentre)), distances, 0);
        Simd::store (TubeShaper::ceiling (parabola), shaped, 0);

        for (int i = 0; i < 4; ++i)
        {
            // Values within the distance are passed over: there the ceiling may still give less
            // than 1.
            if (distances[i] > TubeShaper::kSaturationDistance)
            {
                ASSERT_EQ (shaped[i], 1.0f) << "u = " << values[i];
                ++checked;
            }
        }
    }

    // Guards against an empty test: if the constants moved so that no value passed the condition,
    // the loop would succeed without checking anything.
    EXPECT_GT (checked, 1000000);
}

TEST (Tube, NonFiniteOrHugeInputComesOutAtTheCeiling)
{
    // Large negative inputs also end at +1, not -1, because the parabola's square outgrows its
    // linear term.
    for (float x : { kNaN, kInfinity, -kInfinity, 1.0e30f, -1.0e30f })
        EXPECT_NEAR (Tube::shape (x), 1.0f, 1.0e-6f) << "x = " << x;
}

//==============================================================================
TEST (Limiter, HoldsAConstantToTheLimit)
{
    ConstantSource two (2.0f);
    Limiter limiter;
    limiter.setInput (&two);
    limiter.setAttack (10.0f);
    limiter.setRelease (50.0f);
    limiter.setLimit (0.5f);

    std::vector<float> out;

    // 25600 samples are about 58 attack times, enough for the level to settle at 2. The gain is
    // then 0.5 / 2 = 0.25 and the output 2 · 0.25 = 0.5.
    for (int block = 0; block < 100; ++block)
        out = pull (limiter, 256);

    EXPECT_NEAR (limiter.getLevel(), 2.0f, 1.0e-5f);
    EXPECT_NEAR (out.back(), 0.5f, 1.0e-5f);
}

TEST (Limiter, AttackAndReleaseCover99PercentOfAStepInTheirTimes)
{
    SequenceSource steps ({});
    Limiter limiter;
    limiter.setInput (&steps);
    limiter.setAttack (10.0f);
    limiter.setRelease (50.0f);

    // 441 samples (10 ms) up to 2, then 2205 samples (50 ms) down to 0.
    steps.values.assign (441, 2.0f);
    steps.values.resize (441 + 2205 + 1, 0.0f);

    pull (limiter, 441);
    // The level starts at 0, so 99 % of the step to 2 is 1.98.
    EXPECT_NEAR (limiter.getLevel(), 0.99f * 2.0f, 2.0e-3f);

    pull (limiter, 2205);
    // The release starts from the 1.98 reached, not from 2, and leaves 1 % of it: 0.0198.
    EXPECT_NEAR (limiter.getLevel(), 0.01f * 0.99f * 2.0f, 2.0e-3f);
}

TEST (Limiter, StaysFrozenUntilItsCoefficientsAreComputed)
{
    ConstantSource two (2.0f);
    Limiter limiter;
    limiter.setInput (&two);
    // Neither setAttack nor setRelease is called, and setLimit alone does not start the follower:
    // the level stays 0 and a signal four times the limit passes unchanged.
    limiter.setLimit (0.5f);

    EXPECT_EQ (pull (limiter, 64), std::vector<float> (64, 2.0f));
    EXPECT_EQ (limiter.getLevel(), 0.0f);
}

TEST (Limiter, SamplesThatAreNotFiniteLeaveTheLevelAlone)
{
    for (const float bad : { kNaN, kInfinity, -kInfinity })
    {
        SequenceSource loud ({});
        Limiter limiter;
        limiter.setInput (&loud);
        limiter.setAttack (10.0f);
        limiter.setRelease (50.0f);
        limiter.setLimit (0.5f);

        // A settled level of 2, one bad sample, then the same loud input again.
        loud.values.assign (8192, 2.0f);
        pull (limiter, 4096);
        const float settled = limiter.getLevel();
        // Index 4096 is the next sample to be read after the first pull, so the pull of one sample
        // meets the bad value alone. The last pull takes the remaining 4095 samples.
        loud.values[4096] = bad;
        pull (limiter, 1);

        // Exact equality: the bad sample may not move the level even by rounding.
        EXPECT_EQ (limiter.getLevel(), settled) << bad;

        const auto after = pull (limiter, 4095);
        EXPECT_TRUE (std::isfinite (limiter.getLevel())) << bad;
        EXPECT_NEAR (after.back(), 0.5f, 1.0e-5f) << bad << ": still limiting";
    }
}

//==============================================================================
namespace
{
/** A bypass around a chain of one gain of 0.5, fed a constant 1: the output tells the wet level. */
struct BypassFixture
{
    // With wet level w the output is 1 - 0.5·w: 0.5 when fully wet, 0.75 at an even mix and 1 when
    // bypassed.
    BypassFixture()
    {
        chain.setGain (0.5f);
        bypass.setInput (&dry);
        bypass.setBypassChain (&chain, &chain);
    }

    ConstantSource dry{ 1.0f };
    CountingGain chain;
    SmoothBypass bypass;
};
}

TEST (SmoothBypass, FullyWetPassesTheChainOutputUnmixed)
{
    BypassFixture f;
    EXPECT_EQ (pull (f.bypass, 64), std::vector<float> (64, 0.5f));
    EXPECT_EQ (f.chain.pullCount, 1);
}

TEST (SmoothBypass, GlidesToBypassThenStopsRunningTheChain)
{
    BypassFixture f;
    f.bypass.setBypassLevel (1.0f);

    // One time constant (0.03 s) covers 1 - 1/e of the way: wet level 1/e.
    std::vector<float> out;

    // 0.03 s are 1323 samples, pulled as nine blocks of 147, so the last sample lies one time
    // constant into the glide. The expected output there is 1 - 0.5 · 0.368 = 0.816.
    for (int done = 0; done < 1323; done += 147)
    {
        const auto block = pull (f.bypass, 147);
        out.insert (out.end(), block.begin(), block.end());
    }

    EXPECT_NEAR (out.back(), 1.0f - 0.5f * std::exp (-1.0f), 2.0e-3f);

    // Well past the point where the wet level falls below 1e-7 (about 16 time constants).
    for (int block = 0; block < 200; ++block)
        pull (f.bypass, 256);

    const int pullsBefore = f.chain.pullCount;
    // Exact ones are expected: once the chain has stopped, no trace of its 0.5 may be left in the
    // mix.
    EXPECT_EQ (pull (f.bypass, 256), std::vector<float> (256, 1.0f));
    EXPECT_EQ (f.chain.pullCount, pullsBefore);
}

TEST (SmoothBypass, HalfBypassSettlesToAnEvenMixAndKeepsTheChainRunning)
{
    BypassFixture f;
    f.bypass.setBypassLevel (0.5f);

    for (int block = 0; block < 200; ++block)
        pull (f.bypass, 256);

    const int pullsBefore = f.chain.pullCount;
    const auto out = pull (f.bypass, 256);
    EXPECT_NEAR (out.back(), 0.75f, 1.0e-6f);
    // A wet level of 0.5 stays far above the threshold, so the chain has to run for every block
    // even after the glide has settled.
    EXPECT_EQ (f.chain.pullCount, pullsBefore + 1);
}

TEST (SmoothBypass, ResetEndsTheGlideAtOnce)
{
    BypassFixture f;
    f.bypass.setBypassLevel (1.0f);
    f.bypass.reset();

    EXPECT_EQ (pull (f.bypass, 64), std::vector<float> (64, 1.0f));
    // The reset comes before the first pull, so the chain never runs at all.
    EXPECT_EQ (f.chain.pullCount, 0);
}

//==============================================================================
namespace
{
/** A mute over a constant 1 with a side input and a controlled filter, as a delay branch has. */
struct MuteFixture
{
    // The filter gets a control stream but no audio input: it is here only so that the mute has a
    // controlled unit whose stream it must keep moving.
    MuteFixture()
    {
        mute.setInput (&main);
        mute.setMuteInput (&side);
        filter.setGainInput (&filterControl);
        mute.setControlled (&filter);
    }

    /** Pulls blocks of 256 until at least n samples came out; returns them all. */
    std::vector<float> run (int n)
    {
        std::vector<float> out;

        while ((int) out.size() < n)
        {
            const auto block = pull (mute, 256);
            out.insert (out.end(), block.begin(), block.end());
        }

        return out;
    }

    ResettableSource main{ 1.0f };
    ConstantSource side{ 3.0f };
    ConstantSource filterControl{ 0.0f };
    BiQuad filter;
    Mute mute;
};
}

TEST (Mute, FadeOutFollowsTheSquareOfA100msRamp)
{
    MuteFixture f;
    f.mute.setMute (true);
    const auto out = f.run (4608);

    for (int k : { 0, 1, 100, 1000, 2205, 4000, 4400 })
    {
        // The source is a constant 1, so the output is the gain itself. The ramp falls by 10 /
        // 44100 per sample: at 2205 it is 0.5, and the gain 0.25.
        const float ramp = 1.0f - 10.0f * (float) k / kRate;
        EXPECT_NEAR (out[(size_t) k], ramp * ramp, 1.0e-4f) << "sample " << k;
    }

    for (size_t k = 4412; k < out.size(); ++k)
        ASSERT_EQ (out[k], 0.0f) << "sample " << k;
}

TEST (Mute, SilentMuteKeepsSideInputAndControlStreamPulledAndOutputsZeros)
{
    MuteFixture f;
    f.mute.setMute (true);
    f.run (4608);

    // The counts are taken after the fade, so the differences below belong to the 64 silent
    // samples alone.
    const int mainPulls = f.main.pullCount;
    const int sidePulls = f.side.pullCount;
    const int controlPulls = f.filterControl.pullCount;

    EXPECT_EQ (pull (f.mute, 64), std::vector<float> (64, 0.0f));
    EXPECT_EQ (f.main.pullCount, mainPulls);
    EXPECT_EQ (f.side.pullCount, sidePulls + 1);
    EXPECT_EQ (f.filterControl.pullCount, controlPulls + 1);
    EXPECT_EQ (f.filterControl.pullSizes.back(), 8) << "64 samples consume 8 control values";
}

TEST (Mute, FadeInFromSilenceResetsTheInputOnceAndReachesFullGainIn100ms)
{
    MuteFixture f;
    f.mute.setMute (true);
    f.run (4608);
    // Fading out does not reset the input; the one reset belongs to the fade-in.
    EXPECT_EQ (f.main.resetCount, 0);

    f.mute.setMute (false);
    const auto out = f.run (4608);

    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (f.main.resetCount, 1);
    EXPECT_NEAR (out[2205], 0.25f, 1.0e-3f);
    // Just past the ramp's end at 4410 the gain must be exactly 1, without a rounding remainder.
    EXPECT_EQ (out[4412], 1.0f);
    EXPECT_EQ (out.back(), 1.0f);
}

//==============================================================================
namespace
{
/** Phaser settings for a still LFO at a given table position. */
void holdLfoAt (Phaser& phaser, float tablePosition)
{
    // At rate 0 the LFO stays where the phase offset puts it. The offset is in radians, hence the
    // scaling by 2π over the table size. Callers pass half positions such as 600.5, which small
    // rounding errors cannot carry past a whole number.
    phaser.setRate (0.0f);
    phaser.setPhaseOffset (tablePosition * kTwoPiF / (float) Phaser::lfoTableSize);
}
}

TEST (Phaser, ZeroDepthPassesTheInputUnchanged)
{
    ScopedFlushToZero ftz;
    Phaser phaser;
    phaser.setDepth (0.0f);
    phaser.setRate (1.0f);
    Rig rig (phaser);
    const auto noise = makeNoise (8192);
    EXPECT_EQ (rig.run (noise), noise);
}

TEST (Phaser, DoublesLowsAndCutsANotchWhereTheAllPassesInvert)
{
    ScopedFlushToZero ftz;

    auto gainAt = [] (double hz)
    {
        // A new phaser for each frequency, so nothing rings over from the previous one.
        Phaser phaser;
        holdLfoAt (phaser, 0.5f);
        phaser.setFeedback (0.0f);
        Rig rig (phaser);
        return rig.gainDb (hz, 0.2);
    };

    // Low down, the all-passed copy is in phase with the input and doubles it: 20·log10(2) = 6.02
    // dB.
    EXPECT_NEAR (gainAt (20.0), 6.02, 0.05);

    double deepest = 0.0;

    // Steps of 2 % may pass beside the exact bottom of the notch, so the test asks for less than
    // -25 dB, not for full cancellation.
    for (double hz = 200.0; hz < 8000.0; hz *= 1.02)
        deepest = std::min (deepest, gainAt (hz));

    EXPECT_LT (deepest, -25.0);
}

TEST (Phaser, RangeEndsAreLimitedToHalfTheRate)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (16384);

    auto runWithMax = [&noise] (float hz)
    {
        Phaser phaser;
        phaser.setRate (1.0f);
        phaser.setRangeMax (hz);
        Rig rig (phaser);
        return rig.run (noise);
    };

    EXPECT_EQ (runWithMax (30000.0f), runWithMax (22050.0f));
    // Shows that the maximum does change the sound below the cap; without this, a setting with no
    // effect would pass the check above.
    EXPECT_NE (runWithMax (10000.0f), runWithMax (22050.0f));
}

TEST (Phaser, LfoWrapsSeveralCyclesWithinOneBlock)
{
    // Three whole LFO cycles per block of 256 bring every block back to the same table entry, as
    // a still LFO stays there.
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (256 * 8);

    Phaser fast;
    holdLfoAt (fast, 600.5f);
    // Has to follow holdLfoAt, which sets the rate to 0. The new rate is 3 · 44100 / 256, about
    // 516.8 Hz.
    fast.setRate (3.0f * kRate / 256.0f);

    Phaser still;
    holdLfoAt (still, 600.5f);

    Rig fastRig (fast);
    Rig stillRig (still);
    EXPECT_EQ (fastRig.run (noise), stillRig.run (noise));
}

TEST (Phaser, PhaseOffsetOutsideOneCycleIsWrapped)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (2048);
    const float inCycle = 600.5f * kTwoPiF / (float) Phaser::lfoTableSize;

    auto runWithOffset = [&noise] (float p)
    {
        Phaser phaser;
        phaser.setRate (0.0f);
        phaser.setPhaseOffset (p);
        Rig rig (phaser);
        return rig.run (noise);
    };

    EXPECT_EQ (runWithOffset (inCycle + kTwoPiF), runWithOffset (inCycle));
    EXPECT_EQ (runWithOffset (inCycle - kTwoPiF), runWithOffset (inCycle));

    // No meaningful phase is left in such offsets (floats near 1e30 lie much further apart than
    // one cycle), so only finite output is asked for.
    for (float p : { kNaN, kInfinity, -1.0e30f, 1.0e30f })
        EXPECT_TRUE (allFinite (runWithOffset (p))) << "offset " << p;
}

TEST (Phaser, FullFeedbackRingsButStaysBounded)
{
    // A constant input meets a loop gain of 1 at DC: without a bound it would ramp up for ever.
    ScopedFlushToZero ftz;
    Phaser phaser;
    phaser.setFeedback (1.0f);
    Rig rig (phaser);

    const auto out = rig.run (std::vector<float> (441000, 1.0f));
    EXPECT_TRUE (allFinite (out));
    // Both bounds matter: the lower one shows that full feedback really builds up from an input of
    // 1, the upper one that it is held over all ten seconds.
    EXPECT_GT (peak (out), 100.0f);
    EXPECT_LT (peak (out), 2000.0f);
}
