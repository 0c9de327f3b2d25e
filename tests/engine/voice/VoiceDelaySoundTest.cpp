// The delay section as a listener meets it: echoes that hold at full feedback instead of growing,
// and delay times that move without a burst.

#include "engine/voice/SoundMeasures.h"
#include "engine/voice/VoiceRig.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace
{
constexpr double kRate = 48000.0;

/** The Init patch with the high-pass delay on at full mix, both lengths at lengthValue (of 4 s). */
void enableHighPassDelay (VelmoraVoice& voice, float feedback, float lengthValue)
{
    for (const auto& [index, value] : { std::pair<int, float>{ kDelayEnable, 1.0f }, { kDelaySyncMode, 0.0f }, { kDelayLengthL, lengthValue }, { kDelayLengthR, lengthValue }, { kHpfDelayMix, 1.0f }, { kHpfDelayFeedback, feedback }, { kHpfDelayCutoff, 0.0f } })
        voice.parameterChanged (index, value);
}

/** A note whose sound is nearly a sine: the low-pass sits on its pitch. */
void makeNearlySine (VelmoraVoice& voice)
{
    voice.parameterChanged (kLpfCutoffPitchLevel, 0.5f);
}

/** Energy above 4 kHz, in dB, of each window of 1024 samples of signal from start on. */
std::vector<double> highEnergyOverTime (const std::vector<float>& signal, size_t start)
{
    std::vector<double> energies;

    for (size_t at = start; at + 1024 <= signal.size(); at += 512)
        energies.push_back (SoundMeasures::energyAboveDb (SoundMeasures::slice (signal, at, 1024), 4000.0, kRate));

    return energies;
}
} // namespace

TEST (VelmoraVoice, HighPassDelayEchoes_NeverGrowAboveTheirFirstRepeat)
{
    // Equal lengths, where the cross-feed adds most to the loop.
    for (const float feedback : { 0.5f, 0.84f, 0.9f, 1.0f })
    {
        VoiceRig rig (kRate);
        enableHighPassDelay (*rig.voice, feedback, 0.05f);
        rig.noteOn (60);
        rig.render (rig.samplesFor (0.1));
        rig.voice->stopNote (true);
        rig.render (rig.samplesFor (20.0) - rig.samplesFor (0.1));

        // The first repeat comes 200 ms after the note, which is over (released) by then.
        const double firstRepeat = SoundMeasures::peak (rig.left, (size_t) rig.samplesFor (0.2), (size_t) rig.samplesFor (0.4));
        const double lastSeconds = SoundMeasures::peak (rig.left, (size_t) rig.samplesFor (18.0), rig.left.size());

        ASSERT_GT (firstRepeat, 0.01) << "feedback " << feedback;
        EXPECT_LE (lastSeconds, firstRepeat * 1.05) << "feedback " << feedback << ": first repeat " << SPKitTest::toDecibels (firstRepeat)
                                                    << " dB, last two seconds " << SPKitTest::toDecibels (lastSeconds) << " dB";

        if (feedback == 1.0f)
        {
            EXPECT_GT (lastSeconds, firstRepeat * 0.5) << "full feedback holds";
        }
    }
}

TEST (VelmoraVoice, DelayLengthMoves_GiveNoBurstAboveTheSteadyEcho)
{
    struct Case
    {
        const char* name;
        bool synced;
    };

    for (const Case c : { Case{ "knob move", false }, Case{ "tempo ramp", true } })
    {
        VoiceRig rig (kRate);
        makeNearlySine (*rig.voice);
        enableHighPassDelay (*rig.voice, 0.5f, 0.05f);

        if (c.synced)
        {
            rig.voice->parameterChanged (kDelaySyncLengthL, 0.8f);
            rig.voice->parameterChanged (kDelaySyncLengthR, 0.75f);
            rig.voice->parameterChanged (kDelaySyncMode, 1.0f);
        }

        rig.noteOn (48);
        rig.render (rig.samplesFor (2.0), 256);
        const size_t moveStart = rig.left.size();

        // A knob turned over a quarter of a second, or the host's tempo ramping from 120 to 126
        // bpm over a second, a new value every block.
        const int blocks = c.synced ? rig.samplesFor (1.0) / 256 : rig.samplesFor (0.25) / 256;

        for (int b = 0; b < blocks; ++b)
        {
            const float progress = (float) (b + 1) / (float) blocks;

            if (c.synced)
                rig.voice->tempoChanged (120.0f + 6.0f * progress);
            else
                rig.voice->parameterChanged (kDelayLengthL, 0.05f + 0.01f * progress);

            rig.render (256, 256);
        }

        rig.render (rig.samplesFor (0.5), 256);

        const auto steady = highEnergyOverTime (SoundMeasures::slice (rig.left, moveStart - (size_t) rig.samplesFor (1.0), (size_t) rig.samplesFor (1.0)), 0);
        const auto moving = highEnergyOverTime (rig.left, moveStart);
        const double steadyHigh = *std::max_element (steady.begin(), steady.end());
        const double movingHigh = *std::max_element (moving.begin(), moving.end());

        EXPECT_LT (movingHigh - steadyHigh, 6.0) << c.name << ": energy above 4 kHz while moving " << movingHigh
                                                 << " dB, steady echo " << steadyHigh << " dB";
    }
}
