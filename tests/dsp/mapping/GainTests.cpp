/*
 * Checks the gain and linear mapping units by pulling sample blocks from them and comparing the
 * output with closed-form values. A test wires a constant, sine or sequence source into a unit,
 * sets its parameters and calls pull(), which makes the unit draw its input. The smoothed units
 * are checked along their glide and after reset(), the control-driven gain against a model of its
 * interpolation.
 */
#include "dsp/DspTestUtils.h"
#include "dsp/mapping/Gain.h"
#include "dsp/mapping/Linear.h"
#include "dsp/mapping/ModGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
std::vector<float> pull (Processor& unit, int n)
{
    std::vector<float> out ((size_t) n);
    unit.process (out.data(), n);
    return out;
}
}

TEST (SmoothGain, FadesInFromZeroWithItsTimeConstant)
{
    struct Case
    {
        float rate;
        float expectedCoefficient;
    };

    const Case cases[] = {
        { 44100.0f, 0.000755f },
        { 48000.0f, 1.0f - std::exp (-1.0f / 1440.0f) },
    };

    for (const auto& c : cases)
    {
        ConstantSource one (1.0f);
        SmoothGain gain;
        gain.setSamplingRate (c.rate);
        gain.setInput (&one);

        // Rounded because the float product may fall just below the whole number, and a plain cast
        // would then lose a sample: 44100 * 0.03 is 1323.
        const int timeConstantSamples = (int) std::lround (c.rate * 0.03f);
        const auto out = pull (gain, timeConstantSamples);

        EXPECT_NEAR (out[0], c.expectedCoefficient, 1.0e-6f) << c.rate;
        // A one-pole smoother still lacks (1 - c)^n of its way after n samples; index 9 is the
        // tenth sample, hence the power of 10.
        EXPECT_NEAR (out[9], 1.0f - std::pow (1.0f - c.expectedCoefficient, 10.0f), 1.0e-5f) << c.rate;
        // After one time constant a step has covered 1 - 1/e of its way.
        EXPECT_NEAR (out.back(), 1.0f - std::exp (-1.0f), 1.0e-3f) << c.rate;
    }
}

TEST (SmoothGain, ResetJumpsToTheTarget)
{
    ConstantSource one (1.0f);
    SmoothGain gain;
    gain.setInput (&one);
    gain.setGain (0.5f);
    gain.reset();

    EXPECT_EQ (pull (gain, 4), std::vector<float> (4, 0.5f));
}

TEST (SmoothGain, TimesWithoutAValidConstantApplyTheGainAtOnce)
{
    // NaN fails ordered comparisons, so a check for time <= 0 alone would let it through.
    const float times[] = { 0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN() };

    for (float time : times)
    {
        ConstantSource one (1.0f);
        SmoothGain gain;
        gain.setInput (&one);
        gain.setGain (0.25f);
        gain.setTime (time);

        const auto out = pull (gain, 256);
        EXPECT_EQ (out.front(), 0.25f) << "time " << time;
        EXPECT_EQ (out.back(), 0.25f) << "time " << time;
    }
}

TEST (SmoothLinear, GlidesBothCoefficientsAndSnapsOnReset)
{
    ConstantSource two (2.0f);
    SmoothLinear map;
    map.setInput (&two);
    map.setCoeffs (3.0f, 1.0f);

    const auto glide = pull (map, 44100);
    // The target is 3 * 2 + 1 = 7; slope and offset both start from zero, so the first sample
    // covers the same fraction of each.
    EXPECT_NEAR (glide[0], 7.0f * 0.000755f, 1.0e-5f);
    EXPECT_NEAR (glide.back(), 7.0f, 1.0e-3f);

    map.setCoeffs (-1.0f, 0.5f);
    map.reset();
    EXPECT_EQ (pull (map, 2), std::vector<float> (2, -1.5f));
}

TEST (Gain, ScalesEverySample)
{
    SineSource sine (440.0);
    Gain gain;
    gain.setInput (&sine);
    gain.setGain (0.5f);

    EXPECT_NEAR (toDecibels (rms (pull (gain, 4410))), toDecibels (0.5 / std::sqrt (2.0)), 0.01);
}

TEST (ModGain, FollowsItsInterpolatedControlAndKeepsTheLastValue)
{
    const std::vector<float> controlValues = { 0.0f, 0.5f, 1.0f, 0.25f };
    ConstantSource two (2.0f);
    SequenceSource control (controlValues);
    ModGain gain;
    gain.setInput (&two);
    gain.setControlInput (&control);

    const auto out = pull (gain, 28);

    // Each control value is reached over the 8 samples after the segment it arrives in.
    float current = 0.0f, previous = 0.0f;
    for (int i = 0; i < 28; ++i)
    {
        if (i % 8 == 0)
        {
            previous = current;
            current = controlValues[(size_t) (i / 8)];
        }

        // Sample 12, for example, is halfway from 0 to 0.5: the gain is 0.25 and the output 0.5.
        const float expected = previous + (current - previous) * 0.125f * (float) (i % 8);
        EXPECT_FLOAT_EQ (out[(size_t) i], 2.0f * expected) << "sample " << i;
    }

    gain.setControlInput (nullptr);
    // Sample 27 lies inside a segment, at 1 - 0.75 * 3 / 8 = 0.71875. Disconnecting the control
    // must hold that gain and not jump to the segment's target of 0.25.
    const float last = out.back() / 2.0f;
    EXPECT_FLOAT_EQ (gain.getGain(), last);
    EXPECT_EQ (pull (gain, 4), std::vector<float> (4, 2.0f * gain.getGain()));
}
