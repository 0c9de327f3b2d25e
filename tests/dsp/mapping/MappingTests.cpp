/*
 * Checks the stateless mapping units against known values, error bounds and awkward input such as
 * NaN, infinities and crossed limits. Most tests send one value at a time through map(), which
 * attaches a constant source to a unit, processes a short block and detaches it again. The
 * logarithm is also called directly as a scalar function, which then serves as the reference for
 * its block processing.
 */
#include "dsp/mapping/Clip.h"
#include "dsp/mapping/Decibel.h"
#include "dsp/graph/InputAdapter.h"
#include "dsp/DspTestUtils.h"
#include "dsp/mapping/Linear.h"
#include "dsp/mapping/Log.h"
#include "dsp/mapping/Octave.h"
#include "dsp/mapping/Unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
/** Runs one value through a unit fed by a constant source. */
float map (Base& unit, float x)
{
    ConstantSource source (x);
    unit.setInput (&source);
    float out[4];
    unit.process (out, 4);
    // The source lives on this stack frame while the unit is reused by later cases, so it must be
    // detached before returning or the unit would keep a dangling pointer.
    unit.setInput (nullptr);
    return out[3];
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}

TEST (Log, MatchesTheNaturalLogarithmAtPowersOfTwo)
{
    struct Case
    {
        float x, expected, tolerance;
    };

    // The single-precision evaluation lands 4e-8 below the exact values at powers of two.
    const Case cases[] = {
        { 1.0f, 0.0f, 1.0e-7f },
        { 2.0f, 0.6931472f, 1.0e-7f },
        { 0.5f, -0.6931472f, 1.0e-7f },
        { 1024.0f, 10.0f * 0.6931472f, 1.0e-6f },
        { 3.0f, 1.0974f, 1.0e-4f },
        { 0.0f, -88.03f, 0.01f },
    };

    Log unit;
    for (const auto& c : cases)
        EXPECT_NEAR (map (unit, c.x), c.expected, c.tolerance) << "x = " << c.x;
}

TEST (Log, StaysWithinSevenThousandthsOfTheTrueLogarithm)
{
    // Frequencies from below the audible range to far above it, 96 points per octave.
    float worstError = 0.0f;

    for (int step = -10 * 96; step <= 20 * 96; ++step)
    {
        // Computing each point from the integer step avoids accumulated rounding; the range runs
        // from 2^-10, about 0.001, to 2^20, which is 1048576.
        const float x = std::exp2 ((float) step / 96.0f);
        worstError = std::max (worstError, std::abs (Log::fastLog (x) - std::log (x)));
    }

    EXPECT_LT (worstError, 0.007f);
    EXPECT_GT (worstError, 0.001f) << "a fast approximation, not the exact logarithm";
}

TEST (Log, IsFiniteForAnyInput)
{
    // The exact logarithm is infinite at zero and undefined below it, so these inputs would spoil
    // later stages if they came out as they do from std::log.
    const float inputs[] = { 0.0f, -0.0f, 1.0e-40f, -1.0f, -1.0e30f, kInfinity, -kInfinity, kNaN, std::numeric_limits<float>::max() };

    for (float x : inputs)
        EXPECT_TRUE (std::isfinite (Log::fastLog (x))) << "x = " << x;
}

TEST (Mapping, PerSampleRules)
{
    // The cases hold references to these units, so they must outlive the loop. The range is kept
    // in the unit, which is why the wide octave needs an instance of its own.
    Decibel decibel;
    Octave octave;
    Octave wideOctave;
    wideOctave.setRange (40.0f);
    Linear linear;
    linear.setCoeffs (-0.5f, 2.0f);

    struct Case
    {
        const char* name;
        Base& unit;
        float x, expected;
    };

    // The expected values follow x^4 for the decibel unit, so the sign drops out, and 2^(x * range
    // / 2) for the octave unit: with range 40, -0.5 gives 2^-10 = 1/1024.
    const Case cases[] = {
        { "decibel of 0.5", decibel, 0.5f, 0.0625f },
        { "decibel of -0.5", decibel, -0.5f, 0.0625f },
        { "octave of 1, range 2", octave, 1.0f, 2.0f },
        { "octave of -1, range 2", octave, -1.0f, 0.5f },
        { "octave of 0", octave, 0.0f, 1.0f },
        { "octave of 0.05, range 40", wideOctave, 0.05f, 2.0f },
        { "octave of -0.5, range 40", wideOctave, -0.5f, 1.0f / 1024.0f },
        { "linear", linear, 3.0f, 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (map (c.unit, c.x), c.expected) << c.name;
}

TEST (Clip, ClampsToItsBounds)
{
    struct Case
    {
        float low, high, x, expected;
    };

    const Case cases[] = {
        { 1.0f, 20000.0f, 0.5f, 1.0f },
        { 1.0f, 20000.0f, 25000.0f, 20000.0f },
        { 1.0f, 20000.0f, 440.0f, 440.0f },
        { 0.0f, 1.0f, -kInfinity, 0.0f },
        { -1.0f, 0.0f, 0.3f, 0.0f },
        // Crossed bounds: below low gives low, everything else high.
        { 5.0f, 2.0f, 1.0f, 5.0f },
        { 5.0f, 2.0f, 3.0f, 5.0f },
        { 5.0f, 2.0f, 6.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        Clip clip;
        clip.setClip (c.low, c.high);
        EXPECT_EQ (map (clip, c.x), c.expected) << c.low << ".." << c.high << " at " << c.x;
    }

    Clip clip;
    // Both bound comparisons are false for NaN. Rewriting the clamp with min and max in another
    // argument order could turn it into a bound instead.
    EXPECT_TRUE (std::isnan (map (clip, kNaN))) << "a NaN passes through";
}

TEST (Unit, OutputsItsValueAndIgnoresAnyInput)
{
    ConstantSource source (7.0f);
    Unit unit;
    unit.setUnit (440.0f);
    unit.setInput (&source);

    float out[8];
    unit.process (out, 8);

    EXPECT_EQ (unit.getInput(), nullptr);
    // The null input alone would not show that the source stayed untouched; the pull count does.
    EXPECT_EQ (source.pullCount, 0);
    EXPECT_EQ (std::vector<float> (out, out + 8), std::vector<float> (8, 440.0f));
}

TEST (Log, BlockProcessingMatchesTheScalarExpressionBitForBit)
{
    // Values across the whole float range, odd lengths so the tail after the four-wide steps runs.
    std::vector<float> values;
    // The exponents reach about 123.7 either way, which stays inside the normal float range; odd
    // steps give negative values.
    for (int step = -1200; step <= 1200; ++step)
        values.push_back ((step % 2 == 0 ? 1.0f : -1.0f) * std::exp2 ((float) step / 9.7f));
    values.insert (values.end(), { 0.0f, kInfinity, kNaN, 1.0e-40f, 3.0f, 1.0f, 2.0f });

    // The full list has 2401 + 7 = 2408 values, a multiple of four, so its special values at the
    // end go through the four-wide steps. Length 7 is one such step and a tail of three, and
    // length 3 is tail only.
    for (int length : { (int) values.size(), 7, 3 })
    {
        InputAdapter source;
        source.setSource (values.data(), length);
        Log log;
        log.setInput (&source);

        std::vector<float> out ((size_t) length);
        log.process (out.data(), length);

        for (int i = 0; i < length; ++i)
        {
            const float expected = Log::fastLog (values[(size_t) i]);
            // Comparing bytes lets equal NaN patterns match and tells 0 from -0, neither of which
            // == would do.
            EXPECT_EQ (std::memcmp (&out[(size_t) i], &expected, sizeof (float)), 0) << "x = " << values[(size_t) i];
        }
    }
}
