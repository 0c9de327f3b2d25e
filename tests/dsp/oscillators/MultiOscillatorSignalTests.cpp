#include "dsp/DspTestUtils.h"
#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/FourierTransform.h"
#include "dsp/oscillators/WavetableManager.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr int kBlock = 256;
constexpr float kRate = 44100.0f;

void prepare (MultiOscillator& osc, float rate, float hz)
{
    osc.setWavetable (Halvorn::wavetableManager.getWavetable());
    osc.setSamplingRate (rate);
    osc.setFrequency (hz);
}

/** The left channel of n samples (n a multiple of the block), pulling left and right per block. */
std::vector<float> renderLeft (MultiOscillator& osc, int n)
{
    std::vector<float> left ((size_t) n), right (kBlock);

    for (int start = 0; start < n; start += kBlock)
    {
        osc.process (left.data() + start, kBlock);
        osc.process (right.data(), kBlock);
    }

    return left;
}

/** Highest power at a bin that is no harmonic below Nyquist, relative to the fundamental, in dB. */
double worstAliasDecibels (const std::vector<double>& power, int fundamentalBin)
{
    const int fftSize = ((int) power.size() - 1) * 2;
    std::vector<bool> harmonic (power.size(), false);
    harmonic[0] = true;

    for (long bin = fundamentalBin; bin <= fftSize / 2; bin += fundamentalBin)
        harmonic[(size_t) bin] = true;

    double worst = 0.0;

    for (size_t bin = 0; bin < power.size(); ++bin)
        if (! harmonic[bin])
            worst = std::max (worst, power[bin]);

    return 10.0 * std::log10 (std::max (worst, 1e-300) / power[(size_t) fundamentalBin]);
}
} // namespace

TEST (MultiOscillatorOvertones, NoOvertoneAboveNyquistFoldsBack)
{
    // Fundamentals sit exactly on a bin of a 65536-point FFT (bin k is k * 44100 / 65536 Hz;
    // bin numbers with enough factors of two keep the frequency and the table increment exact
    // in single precision), so every harmonic lands on a bin of its own and any other bin holds
    // only what folded back from above Nyquist. A single overtone left above Nyquist shows at
    // -75 dB or more (1 / h, h <= 6000). What remains is the floor of the design itself: the
    // images of the linear table interpolation (about h / 4096^2 of the fundamental, highest at
    // low notes, whose tables hold the most overtones) and the tables' accumulated phase step,
    // which leaves a trace of overtones just above their band edge.
    struct Case
    {
        int bin;
        double limitDecibels;
    };

    const Case cases[] = {
        { 82, -89.0 },     //    55 Hz
        { 163, -96.0 },    //   110 Hz
        { 327, -97.0 },    //   220 Hz
        { 654, -97.0 },    //   440 Hz
        { 1308, -97.0 },   //   880 Hz
        { 2560, -97.0 },   //  1723 Hz
        { 5120, -100.0 },  //  3445 Hz
        { 7936, -100.0 },  //  5340 Hz
        { 14848, -100.0 }, //  9991 Hz
    };

    ScopedFlushToZero ftz;
    constexpr int fftSize = 65536;

    for (const auto& c : cases)
    {
        const float hz = kRate * (float) c.bin / (float) fftSize;
        MultiOscillator osc;
        prepare (osc, kRate, hz);
        renderLeft (osc, 44032); // a second for the level smoothing to settle

        const auto power = FourierTest::powerPerBin (renderLeft (osc, fftSize));
        EXPECT_LE (worstAliasDecibels (power, c.bin), c.limitDecibels) << hz << " Hz";
    }
}

TEST (MultiOscillatorOvertones, OvertonesFollowTheOddAndEvenLevels)
{
    // A sawtooth-like overtone series: harmonic h at 1 / h of the fundamental; the wave control
    // removes the even overtones.
    ScopedFlushToZero ftz;
    constexpr int fftSize = 16384;
    constexpr int bin = 41; // about 110 Hz

    for (const float evenLevel : { 1.0f, 0.0f })
    {
        MultiOscillator osc;
        prepare (osc, kRate, kRate * bin / fftSize);
        osc.setEvenOvertoneLevel (evenLevel);
        renderLeft (osc, 44032);
        const auto power = FourierTest::powerPerBin (renderLeft (osc, fftSize));

        for (int h = 2; h <= 9; ++h)
        {
            const double relative = std::sqrt (power[(size_t) (h * bin)] / power[(size_t) bin]);
            const double expected = (h % 2 == 0) ? evenLevel / h : 1.0 / h;
            EXPECT_NEAR (relative, expected, 2e-3) << "harmonic " << h << ", even level " << evenLevel;
        }
    }
}

TEST (MultiOscillatorSimd, VectorisedVoicesMatchTheScalarReference)
{
    struct Case
    {
        const char* name;
        float detune, vibratoLevel, vibratoSpread, shape, modulation;
        bool frequencyInput;
        float pitchSwing;  // Hz either way of 0
        float detuneSwing; // of an audio-rate detune input either way of 0; 0: no such input
    };

    const Case cases[] = {
        { "detuned with vibrato", 0.01f, 1.0f, 0.7f, 0.0f, 0.0f, false, 300.0f, 0.0f },
        { "locked with shape and gliding pitch", 0.0f, 0.5f, 0.0f, 0.3f, 0.0f, true, 300.0f, 0.0f },
        { "modulation frequency", 0.0f, 1.0f, 1.0f, 0.6f, 90.0f, true, 300.0f, 0.0f },
        { "gliding in and out of the silent top level", 0.005f, 0.3f, 0.5f, 0.0f, 0.0f, true, 14000.0f, 0.0f },
        { "detune input without pitch input", 0.0f, 0.5f, 0.3f, 0.0f, 0.0f, false, 0.0f, 0.02f },
        { "detune input and gliding pitch", 0.0f, 0.5f, 0.3f, 0.2f, 0.0f, true, 300.0f, 0.02f },
    };

    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        SineSource pitchA (3.0, c.pitchSwing), pitchB (3.0, c.pitchSwing);
        SineSource detuneA (5.0, c.detuneSwing), detuneB (5.0, c.detuneSwing);
        MultiOscillator vectorised, scalar;
        scalar.setVectorised (false);

        for (auto* osc : { &vectorised, &scalar })
        {
            prepare (*osc, kRate, 330.0f);
            osc->setDetune (c.detune);
            osc->setLfoLevel (c.vibratoLevel);
            osc->setLfoSpread (c.vibratoSpread);
            osc->setShape (c.shape);
            osc->setModulationFrequency (c.modulation);
            osc->setMultiSpread (0.4f);

            if (c.frequencyInput)
                osc->setFrequencyInput (osc == &scalar ? &pitchB : &pitchA); // the negative half holds at 0

            if (c.detuneSwing > 0.0f)
                osc->setDetuneInput (osc == &scalar ? &detuneB : &detuneA);
        }

        for (int block = 0; block < 400; ++block)
        {
            const int n = 1 + (block * 37) % kBlock;
            std::vector<float> a ((size_t) n), b ((size_t) n);

            for (int channel = 0; channel < 2; ++channel)
            {
                vectorised.process (a.data(), n);
                scalar.process (b.data(), n);
                ASSERT_EQ (a, b) << c.name << ", block " << block << ", channel " << channel;
            }
        }
    }
}

TEST (MultiOscillatorRobustness, StaysFiniteAndInsideTheTablesUnderExtremeSettings)
{
    // Everything the voice can send, and values beyond: the output stays finite and bounded
    // (AddressSanitizer builds also see every table read).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float detunes[] = { 0.0f, 4.656613e-10f, -4.656613e-10f, 0.01f, 0.5f, 0.75f, -3.0f, 1e30f, nan };
    const float levels[] = { 0.0f, 1.0f, 100.0f, -7.0f };
    const float values[] = { 0.0f, 1.0f, -3.0f, 1e30f, nan, inf };

    ScopedFlushToZero ftz;
    int combination = 0;

    for (const float rate : { 8000.0f, 44100.0f, 192000.0f })
    {
        for (const float detune : detunes)
        {
            for (const float level : levels)
            {
                const float value = values[(size_t) combination++ % std::size (values)];
                SineSource pitch (2.0, rate * 0.3f);
                MultiOscillator osc;
                prepare (osc, rate, 1000.0f);
                osc.setFrequencyInput (&pitch);
                osc.setDetune (detune);
                osc.setLfoLevel (level);
                osc.setLfoRate (std::abs (level) * 50.0f);
                osc.setLfoSpread (1.0f);
                osc.setShape (value);
                osc.setPhase (value * 1e4f);
                osc.setMultiLevel (1.0f);

                for (int block = 0; block < 60; ++block)
                {
                    const auto out = renderLeft (osc, kBlock);

                    for (float sample : out)
                        ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < 100.0f)
                            << "rate " << rate << " detune " << detune << " level " << level << " value " << value;
                }
            }
        }
    }
}
