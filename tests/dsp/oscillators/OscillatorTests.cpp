/*
 * Checks two oscillators and a silent dummy by the samples they give. The pull helper acts as the
 * consumer and returns one processed block. The LFO carries its state from one pull to the next,
 * which the longer runs and the control input test rely on, while reset takes it back to its
 * start.
 */
#include "dsp/DspTestUtils.h"
#include "dsp/oscillators/DummyOscillator.h"
#include "dsp/oscillators/LFO.h"
#include "dsp/oscillators/Squarewave.h"

#include <gtest/gtest.h>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
std::vector<float> pull (Processor& unit, int n)
{
    // No test here expects 123, so a sample that process leaves unwritten fails its comparison,
    // even where zeros are wanted.
    std::vector<float> out ((size_t) n, 123.0f);
    unit.process (out.data(), n);
    return out;
}
}

TEST (LFO, NewUnitAt440HzRunsTheMagicCircleFromOne)
{
    LFO lfo;
    const auto out = pull (lfo, 4);
    // With w = 2 pi 440 / 44100, the circle's step is e = 2 sin(w / 2) = 0.06268, and the second
    // sample is 1 - e * e = 0.9960713.
    const float expected[] = { 1.0f, 0.9960713f, 0.9882295f, 0.9765051f };

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (out[(size_t) i], expected[i], 1e-7f) << "sample " << i;
}

TEST (LFO, OscillatesAtItsFrequencyAndResetRestartsAtOne)
{
    struct Case
    {
        float rate, frequency;
    };

    for (const Case c : { Case{ 44100.0f, 4.0f }, Case{ 48000.0f, 15.08f }, Case{ 96000.0f, 0.5f } })
    {
        LFO lfo;
        lfo.setSamplingRate (c.rate);
        lfo.setFrequency (c.frequency);

        // Count upward zero crossings over ten seconds.
        const int n = (int) c.rate * 10;
        std::vector<float> out;

        while ((int) out.size() < n)
        {
            const auto block = pull (lfo, 256);
            out.insert (out.end(), block.begin(), block.end());
        }

        int crossings = 0;
        float peak = 0.0f;

        for (size_t i = 1; i < (size_t) n; ++i)
        {
            crossings += (out[i - 1] < 0.0f && out[i] >= 0.0f) ? 1 : 0;
            peak = std::max (peak, std::abs (out[i]));
        }

        // The count is whole but the cycles need not be: 15.08 Hz makes 150.8 in ten seconds,
        // hence the tolerance of one.
        EXPECT_NEAR (crossings, c.frequency * 10.0f, 1.0f) << c.frequency << " Hz at " << c.rate;
        EXPECT_NEAR (peak, 1.0f, 1e-4f);

        lfo.reset();
        EXPECT_EQ (pull (lfo, 1)[0], 1.0f);
    }
}

TEST (LFO, FrequencyInputIsReadAtEveryEighthSampleOfEachPull)
{
    // The control input steps up by 1 Hz per control sample; what the LFO applied shows in its frequency.
    SequenceSource frequencies ({ 100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f });
    LFO lfo;
    lfo.setFrequencyInput (&frequencies);

    pull (lfo, 5); // applies the interpolated value at sample 0 only
    const float afterFirst = lfo.getFrequency();
    pull (lfo, 9); // samples 0 and 8 of this pull, whatever the control counter says
    const float afterSecond = lfo.getFrequency();

    EXPECT_EQ (afterFirst, 0.0f); // the first segment ramps up from 0
    // Sample 8 of the second pull has index 5 + 8 = 13 overall, which is 5/8 into the second
    // eight-sample segment: 162.5 Hz.
    EXPECT_NEAR (afterSecond, 100.0f + (200.0f - 100.0f) * 0.125f * 5.0f, 1e-3f);
}

TEST (Squarewave, At7000HzSwitchesEveryThreeSamples)
{
    Squarewave square;
    square.setFrequency (7000.0f);
    square.setPhase (0.0f);

    const auto out = pull (square, 10);
    // At 44100 Hz a cycle lasts 6.3 samples, so a half cycle is 3.15.
    const float expected[] = { 1, 1, 1, -1, -1, -1, 1, 1, 1, -1 };

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (out[(size_t) i], expected[i]) << "sample " << i;
}

TEST (Squarewave, SetPhaseChoosesTheHalfCycle)
{
    struct Case
    {
        float phase, value;
    };

    // The phases are radians: 3 and 4 lie on either side of pi.
    for (const Case c : { Case{ 0.0f, 1.0f }, Case{ 3.0f, 1.0f }, Case{ 4.0f, -1.0f }, Case{ 6.0f, -1.0f } })
    {
        Squarewave square;
        square.setFrequency (0.0f); // frozen: shows the value set by the phase
        square.setPhase (c.phase);
        EXPECT_EQ (pull (square, 1)[0], c.value) << "phase " << c.phase;
    }
}

TEST (DummyOscillator, OutputsZerosWithoutRunningItsFrequencyInput)
{
    ConstantSource frequencies (440.0f);
    DummyOscillator dummy;
    dummy.setFrequencyInput (&frequencies);

    for (float sample : pull (dummy, 64))
        EXPECT_EQ (sample, 0.0f);

    EXPECT_EQ (frequencies.pullCount, 0);
}
