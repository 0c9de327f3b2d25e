// Parameters automated at audio speed move the sound smoothly: no zipper noise from settings
// applied in steps, one step per host block.

#include "engine/voice/SoundMeasures.h"
#include "engine/voice/VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halvorn;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kHostBlock = 64;
constexpr int kAnalysisLength = 16384;

/** The note played: its partials lie 57 Hz or more from the sidebands that steps every 64
    samples (750 Hz) put beside them. */
constexpr int kNote = 49;

/** How far from every partial the zipper noise is looked for, in Hz: clear of the sidebands
    that a 3 Hz movement itself gives. */
constexpr double kClearance = 40.0;

/** Output of kNote held on the Init patch while index follows a 3 Hz sine between low and high,
    set once per host block: the left channel of the last kAnalysisLength samples. */
std::vector<float> renderAutomated (int index, float low, float high, std::initializer_list<std::pair<int, float>> settings)
{
    VoiceRig rig (kRate);

    for (const auto& [i, value] : settings)
        rig.voice->parameterChanged (i, value);

    rig.voice->parameterChanged (index, low);
    rig.noteOn (kNote);
    rig.render (rig.samplesFor (0.5), kHostBlock);

    const int blocks = (kAnalysisLength + rig.samplesFor (0.1)) / kHostBlock;

    for (int b = 0; b < blocks; ++b)
    {
        const double phase = 2.0 * M_PI * 3.0 * (double) (b * kHostBlock) / kRate;
        rig.voice->parameterChanged (index, low + (high - low) * (float) (0.5 + 0.5 * std::sin (phase)));
        rig.render (kHostBlock, kHostBlock);
    }

    return SoundMeasures::slice (rig.left, rig.left.size() - kAnalysisLength, kAnalysisLength);
}

double betweenPartialsDb (const std::vector<float>& signal)
{
    const double fundamental = 440.0 * std::pow (2.0, (kNote - 69) / 12.0);
    return SoundMeasures::betweenHarmonicsDb (signal, fundamental, kRate, kClearance);
}
} // namespace

TEST (VelmoraVoice, AutomatedLevelsAndEqualiserFrequencies_MoveWithoutZipperNoise)
{
    struct Case
    {
        const char* name;
        int index;
        float low, high;
        std::initializer_list<std::pair<int, float>> settings;
    };

    // The equaliser as peaks of +10 dB, an octave wide, near 3.5 kHz, where the Init patch is bright.
    const auto peakingEqualiser = { std::pair<int, float>{ kEqEnable, 1.0f }, { kEq1Type, 4.0f / 6.0f }, { kEq1Gain, 0.6f }, { kEq1Q, 0.0f }, { kEq2Type, 4.0f / 6.0f }, { kEq2Gain, 0.6f }, { kEq2Q, 0.0f }, { kEq1Frq, 0.75f }, { kEq2Frq, 0.75f } };

    const Case cases[] = {
        { "master level", kMasterLevel, 0.4f, 0.5f, {} },
        { "amplitude sustain", kAmpEnvSustain, 0.5f, 1.0f, {} },
        { "first equaliser frequency", kEq1Frq, 0.73f, 0.77f, peakingEqualiser },
        { "second equaliser frequency", kEq2Frq, 0.73f, 0.77f, peakingEqualiser },
    };

    for (const auto& c : cases)
    {
        // Between the partials: what the patch holds with the parameter still, and with it moving.
        const float middle = 0.5f * (c.low + c.high);
        const double still = betweenPartialsDb (renderAutomated (c.index, middle, middle, c.settings));
        const double moving = betweenPartialsDb (renderAutomated (c.index, c.low, c.high, c.settings));

        EXPECT_LT (moving - still, 6.0) << c.name << ": between the partials " << moving << " dB moving, " << still << " dB still";
    }
}
