#include "engine/voice/VoiceRig.h"

#include "AllocationCounter.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace Halvorn;

namespace
{
/** Every section on: full drive, phaser, both delays with full sends, equaliser, spread,
    detune and mass. */
const std::pair<int, float> everythingOn[] = {
    { kDrive, 1.0f }, { kPhaserEnable, 1.0f }, { kDelayEnable, 1.0f }, { kHpfDelayMix, 1.0f }, { kBpfDelayMix, 1.0f }, { kHpfDelayFeedback, 0.7f }, { kBpfDelayFeedback, 0.7f }, { kDelayLengthL, 0.1f }, { kDelayLengthR, 0.15f }, { kEqEnable, 1.0f }, { kEq1Gain, 0.7f }, { kEq2Type, 0.5f }, { kSpread, 1.0f }, { kSpreadLfoRate, 0.7f }, { kOscMod, 0.8f }, { kOscMass, 0.6f }, { kLpfCutoffSpread, 0.5f }, { kAmpLfoLevel, 0.6f }, { kPitchLfo1Level, 0.6f }
};

void setEverythingOn (VelmoraVoice& voice)
{
    for (const auto& [index, value] : everythingOn)
        voice.parameterChanged (index, value);
}

/** The largest magnitude in the rendered output, or infinity when any sample is not finite. */
float peakOf (const VoiceRig& rig)
{
    float peak = 0.0f;

    for (const auto* channel : { &rig.left, &rig.right })
        for (float x : *channel)
        {
            if (! std::isfinite (x))
                return INFINITY;

            peak = std::max (peak, std::abs (x));
        }

    return peak;
}

/** A legato phrase with fresh notes and releases, rendered for the given time. */
void playPhrase (VoiceRig& rig, double seconds)
{
    const int step = rig.samplesFor (0.25);
    const int notes[] = { 48, 55, 60, 67, 72, 36, 84 };

    for (int done = 0, i = 0; done < rig.samplesFor (seconds); done += step, ++i)
    {
        if (i % 4 == 3)
            rig.voice->stopNote (true);
        else if (i % 4 == 0)
            rig.noteOn (notes[i % 7], 0.3f + 0.1f * (float) (i % 7));
        else
            rig.voice->updateNote (notes[i % 7], 1.0f, rig.sound.get(), 8192);

        rig.render (step);
    }
}

/** Every gain at its top (trim, velocity, the three summed branches with their bounded delay
    loops, equaliser, master and output) allows well over +160 dB; runaway growth goes far
    beyond this bound or to infinity within seconds. */
constexpr float kLoudestLegitimate = 1.0e10f;
} // namespace

TEST (VelmoraVoiceRobustness, EveryParameterAtItsEndsAndAtRandom_StaysFinite)
{
    std::mt19937 random (20261217);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    const struct
    {
        const char* setting;
        std::function<float()> value;
    } cases[] = { { "all 0", []
                    { return 0.0f; } },
                  { "all 1", []
                    { return 1.0f; } },
                  { "random", [&]
                    { return unit (random); } } };

    for (const auto& [setting, value] : cases)
    {
        VoiceRig rig (44100.0);

        for (int i = 0; i < kNumParameters; ++i)
            rig.voice->parameterChanged (i, value());

        playPhrase (rig, 10.0);
        EXPECT_LT (peakOf (rig), kLoudestLegitimate) << setting;
    }
}

TEST (VelmoraVoiceRobustness, HostileValuesForEachParameter_KeepTheOutputFinite)
{
    const float hostile[] = { -1.0f, 2.0f, NAN, INFINITY, -INFINITY };

    for (int index = 0; index < kNumParameters; ++index)
    {
        VoiceRig rig (48000.0);
        setEverythingOn (*rig.voice);

        for (float value : hostile)
        {
            rig.voice->parameterChanged (index, value);
            rig.voice->tempoChanged (120.0f);
            rig.noteOn (60);
            rig.render (rig.samplesFor (0.05));
            rig.voice->stopNote (true);
            rig.render (rig.samplesFor (0.02));
        }

        EXPECT_LT (peakOf (rig), kLoudestLegitimate) << "parameter " << index;
    }
}

TEST (VelmoraVoiceRobustness, NotesParametersProgramChangesAndRenders_NeverAllocate)
{
    VoiceRig rig (44100.0);
    VelmoraSynthesizer synth;
    auto* voice = rig.voice.release();
    synth.addVoice (voice);
    synth.addSound (new VelmoraSound());
    setEverythingOn (*voice);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;

    // The set-up call may allocate; after it nothing on the audio side does, also at a higher
    // rate than the lines were first made for.
    for (double rate : { 96000.0, 48000.0 })
    {
        synth.setSampleRate (rate);
        voice->prepare (rate);

        VelmoraTest::ScopedAllocationCounter allocations;

        for (int round = 0; round < 3; ++round)
        {
            synth.noteOn (1, 60 + round, 1.0f);
            synth.noteOn (1, 67, 0.5f);
            synth.renderNextBlock (buffer, midi, 0, 1024);

            for (int i = 0; i < kNumParameters; ++i)
                voice->parameterChanged (i, i % 3 == 0 ? 1.0f : 0.5f);

            setEverythingOn (*voice);
            voice->tempoChanged (90.0f + (float) round);
            voice->currentProgramChanged (round);
            synth.renderNextBlock (buffer, midi, 0, 1024);
            synth.noteOff (1, 67, true);
            synth.noteOff (1, 60 + round, true);
            synth.renderNextBlock (buffer, midi, 0, 1024);
            voice->flush();
        }

        // A rate given to the synthesiser without the set-up call: the next fresh note catches the
        // graph up without allocating.
        synth.setSampleRate (rate == 96000.0 ? 88200.0 : 44100.0);
        synth.noteOn (1, 64, 1.0f);
        synth.renderNextBlock (buffer, midi, 0, 1024);

        EXPECT_EQ (allocations.count(), 0) << rate;
        EXPECT_TRUE (SPKitTest::allFinite (buffer.getReadPointer (0), 1024));
    }
}
