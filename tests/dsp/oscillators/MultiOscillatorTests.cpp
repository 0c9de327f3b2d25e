/*
 * Checks the unison oscillator's parameter rules through its internal state and its sound through
 * rendered blocks. OscillatorProbe opens the protected voice state, and ReadyOscillator adds the
 * shared wavetables, a sampling rate and a frequency. One stereo block takes two process() calls
 * of equal length, left then right, so the tests pull in pairs to keep the channels in step. Where
 * a signal is hard to predict, two oscillators with related settings are compared with each other
 * instead.
 */
#include "dsp/DspTestUtils.h"
#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/WavetableManager.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr int kBlock = 256;

/** Shows the voices' state. */
class OscillatorProbe : public MultiOscillator
{
public:
    using MultiOscillator::leftGain;
    using MultiOscillator::level;
    using MultiOscillator::ratio;
    using MultiOscillator::rightGain;
    using MultiOscillator::vibrato;
    using MultiOscillator::voiceIncrement;
    using MultiOscillator::voicePhase;
};

/** An oscillator with the shared set at a rate, as the voice builds it. */
struct ReadyOscillator : public OscillatorProbe
{
    explicit ReadyOscillator (float rate = 44100.0f, float hz = 440.0f)
    {
        setWavetable (Halvorn::wavetableManager.getWavetable());
        // The rate goes in before the frequency because setFrequency() limits its argument to half
        // the current rate.
        setSamplingRate (rate);
        setFrequency (hz);
    }
};

/** One block of both channels: the first pull then the second. */
struct Stereo
{
    std::vector<float> left, right;
};

Stereo render (MultiOscillator& osc, int n = kBlock)
{
    Stereo out{ std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    // The order of these calls decides which channel is which. An odd number of pulls would leave
    // the oscillator between channels and swap left and right in the next render.
    osc.process (out.left.data(), n);
    osc.process (out.right.data(), n);
    return out;
}
} // namespace

TEST (MultiOscillator, SilentBeforeTheSamplingRateIsSet)
{
    ScopedFlushToZero ftz;
    OscillatorProbe osc;
    // The table is in place, so a missing table cannot be what keeps the output at exactly zero.
    osc.setWavetable (Halvorn::wavetableManager.getWavetable());

    for (int block = 0; block < 4; ++block)
    {
        const auto out = render (osc);
        EXPECT_EQ (rms (out.left), 0.0);
        EXPECT_EQ (rms (out.right), 0.0);
    }
}

TEST (MultiOscillator, FrequencyIsLimitedToHalfTheSamplingRate)
{
    struct Case
    {
        float requested, expected;
    };

    // NaN has to end at 0 and infinity at the upper limit, so neither can reach the phase
    // increment.
    const Case cases[] = { { 30000.0f, 22050.0f }, { -5.0f, 0.0f }, { 1000.0f, 1000.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { std::numeric_limits<float>::infinity(), 22050.0f } };
    ReadyOscillator osc;

    for (const auto& c : cases)
    {
        osc.setFrequency (c.requested);
        EXPECT_EQ (osc.getFrequency(), c.expected) << "requested " << c.requested;
    }

    // 20000 Hz is allowed at 44.1 kHz, but a lower rate must apply the limit again to the stored
    // frequency: half of 32000 is 16000.
    osc.setFrequency (20000.0f);
    osc.setSamplingRate (32000.0f);
    EXPECT_EQ (osc.getFrequency(), 16000.0f);
}

TEST (MultiOscillator, LevelComesFromTheFrequencyAtTheDesignRate)
{
    ReadyOscillator osc (44100.0f, 440.0f);
    // What matters for aliasing is the ratio of frequency to rate, so the lookup uses the
    // frequency that has the same ratio at 96 kHz; 957.8 lies nearest to entry 958.
    EXPECT_EQ (osc.level, Halvorn::wavetableManager.getWavetable().getFrq2Table()[958]); // 440 * 96000 / 44100 = 957.8
}

TEST (MultiOscillator, DetuneSetsTheUnisonRatiosAndIncrements)
{
    ReadyOscillator osc (44100.0f, 440.0f);
    osc.setDetune (0.01f);
    // Voices come in pairs around voice 0, at one and then two detune steps up and down. The
    // increment counts table positions per sample, 4096 to a cycle: voice 3 moves 4096 * 1.02 *
    // 440 / 44100, about 41.68.
    const float expected[] = { 1.0f, 1.01f, 0.99f, 1.02f, 0.98f };

    for (int k = 0; k < MultiOscillator::kNumVoices; ++k)
    {
        EXPECT_FLOAT_EQ (osc.ratio[k], expected[k]) << "voice " << k;
        EXPECT_FLOAT_EQ (osc.voiceIncrement[k], 4096.0f * expected[k] * 440.0f / 44100.0f) << "voice " << k;
    }
}

TEST (MultiOscillator, MultiLevelAndSpreadSetTheVoiceGains)
{
    struct Case
    {
        float level, spread;
        float left[5], right[5];
    };

    // At full level the five voices share the gain equally, 1 / 5 each. Full spread leaves voice 0
    // in both channels, voices 1 and 4 on the left and voices 2 and 3 on the right. At level 0
    // only voice 0 remains, so the spread has nothing to move.
    const Case cases[] = {
        { 1.0f, 0.0f, { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f }, { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f } },
        { 1.0f, 1.0f, { 0.2f, 0.2f, 0.0f, 0.0f, 0.2f }, { 0.2f, 0.0f, 0.2f, 0.2f, 0.0f } },
        { 0.0f, 0.5f, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        ReadyOscillator osc;
        osc.setMultiSpread (c.spread);
        osc.setMultiLevel (c.level);

        for (int k = 0; k < 5; ++k)
        {
            EXPECT_NEAR (osc.leftGain[k], c.left[k], 1e-7f) << "level " << c.level << " spread " << c.spread << " voice " << k;
            EXPECT_NEAR (osc.rightGain[k], c.right[k], 1e-7f) << "level " << c.level << " spread " << c.spread << " voice " << k;
        }
    }
}

TEST (MultiOscillator, SpreadZeroGivesTheSameSignalOnBothChannels)
{
    ScopedFlushToZero ftz;
    ReadyOscillator osc;
    // Detune and vibrato make the voices differ, so equal channels must come from equal gains and
    // not from identical voices.
    osc.setDetune (0.01f);
    osc.setLfoLevel (1.0f);
    osc.setLfoSpread (0.5f);

    for (int block = 0; block < 8; ++block)
    {
        const auto out = render (osc);
        ASSERT_EQ (out.left, out.right);
    }
}

TEST (MultiOscillator, FirstPullIsLeftSecondIsRightThirdIsANewLeft)
{
    // With spread 1, voices 1 and 4 play left only and voices 2 and 3 right only. Mirroring the
    // detune swaps voices 1 with 2 and 3 with 4, so one oscillator's right is the other's left.
    ScopedFlushToZero ftz;
    ReadyOscillator plus, minus;

    for (auto* osc : { &plus, &minus })
    {
        osc->setMultiSpread (1.0f);
        // Voice 1 then runs at 1.01 in one oscillator and 0.99 in the other, and voice 2 the other
        // way round.
        osc->setDetune (osc == &plus ? 0.01f : -0.01f);
    }

    std::vector<float> pullsPlus[4], pullsMinus[4];

    for (int i = 0; i < 4; ++i)
    {
        pullsPlus[i].resize (kBlock);
        pullsMinus[i].resize (kBlock);
        plus.process (pullsPlus[i].data(), kBlock);
        minus.process (pullsMinus[i].data(), kBlock);
    }

    EXPECT_NE (pullsPlus[0], pullsPlus[1]);
    EXPECT_EQ (pullsPlus[1], pullsMinus[0]); // plus's second pull is its right channel
    EXPECT_EQ (pullsPlus[0], pullsMinus[1]);
    EXPECT_NE (pullsPlus[2], pullsPlus[0]); // the third pull computes a new block
    EXPECT_EQ (pullsPlus[3], pullsMinus[2]);
}

TEST (MultiOscillator, AboveAQuarterOfTheRateOnlyTheFundamentalSounds)
{
    ScopedFlushToZero ftz;
    // A quarter of the rate is 11025 Hz. At 12000 Hz the second harmonic would lie at 24000 Hz,
    // above the 22050 Hz limit, and would fold back.
    ReadyOscillator osc (44100.0f, 12000.0f);
    osc.setDetune (0.01f);

    // 40 blocks are 10240 samples or about 232 ms, more than eleven times the smoothing time.
    for (int block = 0; block < 40; ++block) // let the 20 ms level smoothing settle
        render (osc);

    // Read before rendering, since render() advances the phase. The voice phase counts table
    // positions, so it is scaled from 4096 per cycle to radians.
    const double phase0 = osc.voicePhase[0] * SPKitTest::kTwoPi / 4096.0;
    const auto out = render (osc);
    double worst = 0.0;

    for (int i = 0; i < kBlock; ++i)
        worst = std::max (worst, std::abs (out.left[(size_t) i] - 0.5 * std::sin (phase0 + SPKitTest::kTwoPi * 12000.0 * i / 44100.0)));

    EXPECT_LT (worst, 1e-4);
}

TEST (MultiOscillator, SetPhaseScalesByRatioAndGetPhaseReadsVoiceZero)
{
    ReadyOscillator osc;
    // Half a cycle is table position 2048, and without detune each ratio is 1, so the voices
    // coincide.
    osc.setPhase (3.1415927f);

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (osc.voicePhase[k], 2048.0f) << "voice " << k;

    EXPECT_FLOAT_EQ (osc.getPhase(), 3.1415927f);

    osc.setDetune (0.25f);
    osc.setPhase (6.2831855f); // one cycle of voice 0 is 1, 1.25, 0.75, 1.5 and 0.5 cycles of the others
    // Positions wrap at 4096: 1.25 cycles are 5120 and become 1024, 1.5 cycles are 6144 and become
    // 2048. The tolerance covers the rounding of 2 pi to a float.
    const float expected[] = { 0.0f, 1024.0f, 3072.0f, 2048.0f, 2048.0f };

    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR (osc.voicePhase[k], expected[k], 0.01f) << "voice " << k;
}

TEST (MultiOscillator, PhaseChangeWithARamp_StartsFromTheLastSampleAndJoinsTheNewPhase)
{
    // The sine fundamental alone, at 110 Hz: a phase change is a step far larger than its own.
    ScopedFlushToZero ftz;
    ReadyOscillator ramped (44100.0f, 110.0f), plain (44100.0f, 110.0f);
    float lastLeft = 0.0f, lastRight = 0.0f, ownLargestStep = 0.0f;

    for (auto* osc : { &ramped, &plain })
    {
        osc->setOddOvertoneLevel (0.0f);
        osc->setEvenOvertoneLevel (0.0f);
        Stereo out;

        for (int b = 0; b < 20; ++b)
            out = render (*osc);

        // Both oscillators have run the same 20 blocks, so the values kept from the second one
        // also hold for the first.
        lastLeft = out.left.back();
        lastRight = out.right.back();

        for (size_t i = 1; i < out.left.size(); ++i)
            ownLargestStep = std::max (ownLargestStep, std::abs (out.left[i] - out.left[i - 1]));
    }

    // The ramp is requested before the phase moves, while the last output still belongs to the old
    // phase; the plain oscillator gets the same phase without a ramp as the reference.
    ramped.rampAcrossPhaseChange();
    ramped.setPhase (2.0f);
    plain.setPhase (2.0f);

    // 5 ms at 44.1 kHz: 220 samples, here in pulls of 100 and 200.
    auto joined = render (ramped, 100);
    auto jumped = render (plain, 100);
    // The first pull stops 100 samples into the ramp, so the other 120 must carry over into this
    // one on both channels. Its last 80 samples lie beyond the ramp.
    const auto rest = render (ramped, 200);
    const auto restPlain = render (plain, 200);
    joined.left.insert (joined.left.end(), rest.left.begin(), rest.left.end());
    joined.right.insert (joined.right.end(), rest.right.begin(), rest.right.end());
    jumped.left.insert (jumped.left.end(), restPlain.left.begin(), restPlain.left.end());
    jumped.right.insert (jumped.right.end(), restPlain.right.begin(), restPlain.right.end());

    const float jump = jumped.left[0] - lastLeft;
    ASSERT_GT (std::abs (jump), 20.0f * ownLargestStep) << "without the ramp the phase change is a step";
    EXPECT_NEAR (joined.left[0], lastLeft, 1.0e-6f) << "the first sample repeats the last one";
    EXPECT_NEAR (joined.right[0], lastRight, 1.0e-6f);

    float largestStep = 0.0f;

    for (int i = 0; i < 300; ++i)
    {
        // The correction starts as the whole difference between old and new signal and shrinks
        // evenly: all of it at sample 0, half at sample 110, none from 220 on. The right channel
        // is held to the left one's jump, so both must step alike.
        const float offset = i < 220 ? -jump * (float) (220 - i) / 220.0f : 0.0f;
        ASSERT_NEAR (joined.left[(size_t) i] - jumped.left[(size_t) i], offset, 1.0e-5f) << "sample " << i;
        ASSERT_NEAR (joined.right[(size_t) i] - jumped.right[(size_t) i], offset, 1.0e-5f) << "sample " << i;

        if (i > 0)
            largestStep = std::max (largestStep, std::abs (joined.left[(size_t) i] - joined.left[(size_t) i - 1]));
    }

    // The ramp itself moves by 1/220 of the jump per sample, about 0.0045, which leaves room under
    // the limit for the sine's own step.
    EXPECT_LT (largestStep, 0.05f * std::abs (jump));
    EXPECT_EQ (joined.left.back(), jumped.left.back()) << "then exactly the new phase's signal";
}

TEST (MultiOscillator, ModulationFrequencyPicksDetuneFromTheFundamental)
{
    struct Case
    {
        float modulation, detune;
    };

    // The detune is one over the whole number nearest to pitch / modulation: 440 / 100 = 4.4 gives
    // 1/4, and 440 / 250 = 1.76 gives 1/2, where truncation would give 1. 440 / 40 is exactly 11.
    for (const Case c : { Case{ 100.0f, 0.25f }, Case{ 250.0f, 0.5f }, Case{ 40.0f, 1.0f / 11.0f } })
    {
        ConstantSource pitch (440.0f);
        ReadyOscillator osc;
        osc.setFrequencyInput (&pitch);
        osc.setModulationFrequency (c.modulation);
        render (osc, 16); // the rule runs where the frequency input is applied
        EXPECT_FLOAT_EQ (osc.getDetune(), c.detune) << "mf " << c.modulation;
    }
}

TEST (MultiOscillator, VibratoSpreadSetsTheModulatorRates)
{
    struct Case
    {
        float spread;
        float rates[4];
    };

    // The first modulator keeps its rate at either spread. Full spread raises the others in equal
    // steps of 3.693333, so the last one reaches 4 + 3 * 3.693333 = 15.08.
    for (const Case c : { Case{ 0.0f, { 4.0f, 4.0f, 4.0f, 4.0f } }, Case{ 1.0f, { 4.0f, 7.693333f, 11.386667f, 15.08f } } })
    {
        ReadyOscillator osc;
        osc.setLfoSpread (c.spread);
        osc.setLfoRate (1.0f);

        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR (osc.vibrato[k].getFrequency(), c.rates[k], 1e-4f) << "spread " << c.spread << " modulator " << k;
    }
}

TEST (MultiOscillator, CrossingALevelEdgePlaysTheSameTable)
{
    // Near the level edge at 442 Hz (design rate), find the two neighbouring frequencies that
    // fall into different levels: below the edge the upper level is faded fully in, above it
    // the same table is the lower level, so the two sound alike.
    ScopedFlushToZero ftz;
    ReadyOscillator finder;
    // Starts about 0.02 Hz under the edge as scaled to 44.1 kHz, so the search has to climb to
    // reach it.
    float above = 442.0f * 44100.0f / 96000.0f * 0.9999f;
    finder.setFrequency (above);
    const int lowerLevel = finder.level;

    // Moves up one representable float at a time, so the loop ends on the first frequency of the
    // next level and its lower neighbour is the last of the old one. setFrequency() updates the
    // level at once, so nothing needs rendering.
    while (finder.level == lowerLevel)
    {
        above = std::nextafter (above, 1e6f);
        finder.setFrequency (above);
    }

    ReadyOscillator below (44100.0f, std::nextafter (above, 0.0f)), over (44100.0f, above);
    ASSERT_EQ (below.level + 1, over.level);

    // The two frequencies differ by 2^-16 Hz, which shifts the phase by less than a millionth of a
    // cycle over these 2048 samples. A larger difference would therefore point to the tables or
    // their fade. Starting at the first block also covers the time in which the level smoothing
    // settles.
    for (int block = 0; block < 8; ++block)
    {
        const auto a = render (below);
        const auto b = render (over);

        for (int i = 0; i < kBlock; ++i)
            ASSERT_NEAR (a.left[(size_t) i], b.left[(size_t) i], 1e-5f) << "block " << block << " sample " << i;
    }
}
