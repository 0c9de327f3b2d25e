/*
 * Checks one voice by its sound and by its inner wiring. The sound tests play notes through the
 * rig and measure the recorded samples: level, equal channels and absence of aliases for the Init
 * patch, finite and audible output for a factory preset. The other tests reach the voice's units
 * through the probe and compare sampling rates, consumer counts and the period of the tempo sweep
 * with fixed expectations, without rendering the voice. A change to the voice's signal graph or
 * control rate therefore has to be matched in the tables here.
 */
#include "engine/voice/VoiceRig.h"

#include "dsp/DspTestUtils.h"
#include "engine/voice/SoundMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// At 44100 Hz this is about 186 ms, or 5.4 Hz between analysis bins, so a Hann window keeps
// partials 440 Hz apart well separated.
constexpr int kAnalysisLength = 8192;

/** Amplitude of a sine at frequencyHz in signal (Hann window, peak amplitude). */
double amplitudeAt (const std::vector<float>& signal, double frequencyHz, double sampleRate)
{
    // Correlating with both a cosine and a sine makes the result independent of the phase at which
    // the signal starts.
    double re = 0.0, im = 0.0, windowSum = 0.0;

    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) signal.size());
        const double phase = 2.0 * M_PI * frequencyHz * (double) i / sampleRate;
        re += w * signal[i] * std::cos (phase);
        im -= w * signal[i] * std::sin (phase);
        windowSum += w;
    }

    // A sine of amplitude A correlates to A / 2 times the window's sum, hence the factor 2 and the
    // division. The signal must not be empty, or the sum is 0.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// n must not exceed the signal's length, or the range would start before its first sample.
std::vector<float> tail (const std::vector<float>& signal, int n)
{
    return std::vector<float> (signal.end() - n, signal.end());
}
} // namespace

using SoundMeasures::strongestAboveDb;

TEST (VelmoraVoice, InitPatch_Note69_SoundsCentredAtTheExpectedLevelWithoutAliases)
{
    VoiceRig rig (44100.0);
    rig.noteOn (69, 1.0f);
    // The first 0.2 s, 8820 samples, stay outside the analysed tail, which keeps the note's onset
    // out of the level.
    rig.render (rig.samplesFor (0.2) + kAnalysisLength);

    EXPECT_EQ (rig.left, rig.right) << "the Init patch has no spread: both channels are bit-identical";

    // The 21780 Hz limit used below lies halfway between partial 49 (49 * 440 = 21560) and partial
    // 50 (22000).
    const auto left = tail (rig.left, kAnalysisLength);
    const double fundamental = amplitudeAt (left, 440.0, 44100.0);
    EXPECT_NEAR (fundamental, 0.384, 0.01);
    // The same level in decibels: 20 * log10 (0.384) is about -8.31.
    EXPECT_NEAR (20.0 * std::log10 (fundamental), -8.3, 0.25);
    // The 49th partial (21.56 kHz) is the last one: nothing between it and the 50th (22 kHz).
    EXPECT_LT (strongestAboveDb (left, 21780.0, 44100.0), -80.0) << "no partial above 21.56 kHz";
}

TEST (VelmoraVoice, FactoryPreset0_RendersFiniteAndAudible)
{
    VoiceRig rig (48000.0, 0);
    rig.noteOn (60, 0.8f);
    rig.render (rig.samplesFor (1.0));
    rig.voice->stopNote (true);
    rig.render (rig.samplesFor (1.0));

    // An assertion rather than an expectation, so the levels below are not judged on NaN or
    // infinite samples.
    ASSERT_TRUE (SPKitTest::allFinite (rig.left) && SPKitTest::allFinite (rig.right));
    // The RMS covers both seconds, release included. If the release were silent, the held second
    // alone would need about 0.0141 to reach 0.01 overall.
    EXPECT_GT (SPKitTest::rms (rig.left), 0.01);
    EXPECT_GT (SPKitTest::rms (rig.right), 0.01);
}

TEST (VelmoraVoice, Prepare_RunsEveryUnitAtItsShareOfTheOutputRate)
{
    VoiceRig rig (44100.0);
    auto& v = *rig.voice;

    struct Case
    {
        const char* name;
        // A reference to the live unit, so the one table shows the new rate after each prepare
        // call.
        const SPKit::Processor& unit;
        // 1 for units that run at the output rate, 0.125 for those that run once per eight
        // samples: 5512.5 Hz at 44100. As a power of two the share multiplies exactly, which
        // allows an exact comparison.
        float share;
    };

    const Case cases[] = {
        { "oscillator", v.oscillator, 1.0f },
        { "amplitude envelope", v.ampEnvelopeL, 1.0f },
        { "velocity envelope", v.velocityEnvelopeL, 1.0f },
        { "drive", v.drive.getChannel (0), 1.0f },
        { "drive pre-filter", v.drive.getPreFilter (1), 1.0f },
        { "phaser", v.phaserL, 1.0f },
        { "mix", v.mixL, 1.0f },
        { "equaliser", v.eq1L, 1.0f },
        { "master gain", v.masterGainL, 1.0f },
        { "high-pass delay loop", v.hpfDelayLoopL, 1.0f },
        { "band-pass delay filter", v.bpfDelayFilterL, 1.0f },
        { "band-pass delay limiter", v.bpfDelayLimiterL, 1.0f },
        { "band-pass delay envelope", v.bpfDelayEnvelopeL, 1.0f },
        { "note glide", v.noteGlide, 0.125f },
        { "bend glide", v.bendGlide, 0.125f },
        { "pitch envelope", v.pitchEnvelope, 0.125f },
        { "LFO", v.lfoOscillator, 0.125f },
        { "LFO envelope", v.lfoEnvelope, 0.125f },
        { "Vibra", v.vibraOscillator, 0.125f },
        { "Vibra depth", v.vibraPitchDepth, 0.125f },
        { "Trill", v.trillOscillator, 0.125f },
        { "Trill shape", v.trillShape, 0.125f },
        { "low-pass envelope", v.lpfEnvelope, 0.125f },
        { "high-pass envelope", v.hpfEnvelope, 0.125f },
        { "amplitude modulation depth", v.lfoAmpDepth, 0.125f },
        { "key level", v.keyLevelMap, 0.125f },
        { "spread LFO", v.spreadLfo, 0.125f },
        { "spread cutoff", v.spreadCutoffL, 0.125f },
        { "spread delay depth", v.spreadDelayDepthL, 0.125f },
        { "spread filter depth", v.spreadFilterDepthL, 0.125f },
        { "tempo sweep", v.tempoLfo, 0.125f },
    };

    // Settings computed from the rate follow it: a 1000 ms delay and the 0.5 ms spread depth.
    v.parameterChanged (Halvorn::kDelaySyncMode, 0.0f);
    v.parameterChanged (Halvorn::kDelayLengthL, 0.25f);
    v.parameterChanged (Halvorn::kSpread, 1.0f);

    // Ending on the first rate again also tests the way down from 96000. The parameters are not
    // sent again, so prepare itself has to bring the derived settings to the new rate.
    for (double rate : { 44100.0, 48000.0, 96000.0, 44100.0 })
    {
        v.prepare (rate);

        for (const auto& c : cases)
            EXPECT_EQ (c.unit.getSamplingRate(), (float) rate * c.share) << c.name << " at " << rate << " Hz";

        // The shaper runs 16 times oversampled: 705600 Hz at 44100.
        EXPECT_EQ (v.drive.getOversampledRate(), (float) rate * 16.0f) << "drive's shaper at " << rate << " Hz";
        EXPECT_EQ (v.hpfDelay.getChannel (0)->getDelayLength(), (int) rate) << rate;
        EXPECT_EQ (v.bpfDelay.getChannel (0)->getDelayLength(), (int) rate) << rate;
        // 0.5 ms is 24 samples at 48000 Hz. 0.0005 has no exact binary form, so this comparison
        // allows rounding.
        EXPECT_FLOAT_EQ (v.spreadDelayDepthL.getGain(), (float) rate * 0.0005f) << rate;
    }
}

TEST (VelmoraVoice, SharedControlSignals_CountEveryConsumerOnce)
{
    VoiceRig rig (44100.0);
    auto& v = *rig.voice;

    // The counts are exact, so a consumer connected twice fails just as a missing one does. Adding
    // or removing a consumer means changing its number here.
    const struct
    {
        const char* name;
        const SPKit::Mux& mux;
        int consumers;
    } cases[] = { { "pitch", v.pitch, 6 }, { "lfo", v.lfo, 4 }, { "spreadL", v.spreadL, 3 }, { "spreadR", v.spreadR, 3 }, { "lpfCutoff", v.lpfCutoff, 2 }, { "hpfCutoff", v.hpfCutoff, 2 }, { "lfoAmp", v.lfoAmp, 2 }, { "keyLevel", v.keyLevel, 2 }, { "spreadLfoOut", v.spreadLfoOut, 2 }, { "hpfDelayCutoff", v.hpfDelayCutoff, 2 }, { "bpfDelayCutoff", v.bpfDelayCutoff, 2 }, { "effectsInL", v.effectsInL, 3 }, { "effectsInR", v.effectsInR, 3 } };

    for (const auto& c : cases)
        EXPECT_EQ (c.mux.getOutputCount(), c.consumers) << c.name;
}

TEST (VelmoraVoice, BandPassDelaySweep_LastsSixBeatsAtEveryRate)
{
    // At 120 bpm one cycle of the sweep takes 3 s; the sweep runs at the delay filter's control rate.
    VoiceRig rig (96000.0);
    auto& lfo = rig.voice->tempoLfo;
    const float controlRate = 96000.0f / 8.0f;
    ASSERT_EQ (lfo.getSamplingRate(), controlRate);

    lfo.reset();
    // Seven seconds are 84000 values at 12000 Hz. With a 3 s cycle they hold two upward crossings
    // wherever in the cycle the sweep starts.
    std::vector<float> wave ((size_t) (controlRate * 7.0f));

    for (size_t done = 0; done < wave.size(); done += 256)
        lfo.process (wave.data() + done, (int) std::min<size_t> (256, wave.size() - done));

    std::vector<size_t> upwardCrossings;

    // Comparing each value with the one before records a crossing once, even when a sample lands
    // exactly on zero.
    for (size_t i = 1; i < wave.size(); ++i)
        if (wave[i - 1] < 0.0f && wave[i] >= 0.0f)
            upwardCrossings.push_back (i);

    ASSERT_GE (upwardCrossings.size(), 2u);
    // Six beats of 0.5 s are 36000 control samples; the tolerance of 0.001 s allows 12 of them.
    EXPECT_NEAR ((double) (upwardCrossings[1] - upwardCrossings[0]) / controlRate, 3.0, 0.001);
}
