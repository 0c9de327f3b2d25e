// Renders of whole voices summed into checksums of every output sample's bits: the Init patch,
// every section on with the drive swept in and out of its bypass, and a stretch of every tenth
// factory preset. The expected sums were taken from the voice before its drive chain was
// rebuilt to run both channels together: any change of how the voice computes must keep every
// sample bit for bit. They hold for x86-64, whose single-precision mathematics library the
// coefficients come from.

#include "engine/voice/VoiceRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace Halvorn;

namespace
{
/** FNV-1a over the bit pattern of every sample of both channels. */
uint64_t checksumOf (const VoiceRig& rig)
{
    uint64_t value = 14695981039346656037ull;

    for (const auto* channel : { &rig.left, &rig.right })
    {
        for (float x : *channel)
        {
            uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
            {
                value ^= (bits >> (8 * byte)) & 0xffu;
                value *= 1099511628211ull;
            }
        }
    }

    return value;
}

uint64_t renderInit()
{
    VoiceRig rig (48000.0);
    rig.noteOn (60, 0.8f);
    rig.render (rig.samplesFor (1.0), 256);
    rig.voice->stopNote (true);
    rig.render (rig.samplesFor (0.5), 256);
    return checksumOf (rig);
}

uint64_t renderEverySectionWithDriveSweeps()
{
    const std::pair<int, float> everythingOn[] = {
        { kPhaserEnable, 1.0f }, { kDelayEnable, 1.0f }, { kHpfDelayMix, 1.0f }, { kBpfDelayMix, 1.0f }, { kHpfDelayFeedback, 0.7f }, { kBpfDelayFeedback, 0.7f }, { kDelayLengthL, 0.1f }, { kDelayLengthR, 0.15f }, { kEqEnable, 1.0f }, { kEq1Gain, 0.7f }, { kEq2Type, 0.5f }, { kSpread, 1.0f }, { kSpreadLfoRate, 0.7f }, { kOscMod, 0.8f }, { kOscMass, 0.6f }, { kLpfCutoffSpread, 0.5f }, { kAmpLfoLevel, 0.6f }, { kPitchLfo1Level, 0.6f }
    };

    VoiceRig rig (44100.0);

    for (const auto& [index, value] : everythingOn)
        rig.voice->parameterChanged (index, value);

    // Fully in, fading in, bypassed, back in at full drive: the glide and the bypassed path.
    const float drives[] = { 0.5f, 0.05f, 0.0f, 1.0f, 0.02f };
    const int blockSizes[] = { 256, 100, 1, 512, 37 };
    int note = 48;

    for (int step = 0; step < 5; ++step)
    {
        rig.voice->parameterChanged (kDrive, drives[step]);
        rig.noteOn (note += 5, 0.3f + 0.15f * (float) step);
        rig.render (rig.samplesFor (0.4), blockSizes[step]);

        if (step == 2)
            rig.voice->currentProgramChanged (0);
    }

    return checksumOf (rig);
}

uint64_t renderFactoryPresets()
{
    VoiceRig rig (48000.0);

    for (int row = 0; row < VoiceRig::kInitRow; row += 10)
    {
        rig.loadPreset (row);
        rig.voice->currentProgramChanged (row);
        rig.noteOn (45 + row % 24, 1.0f);
        rig.render (rig.samplesFor (0.25), 256);
    }

    return checksumOf (rig);
}
} // namespace

TEST (VelmoraVoice, Render_KeepsEveryOutputSampleBitForBit)
{
#if ! defined(__x86_64__)
    GTEST_SKIP() << "the sums were taken with the x86-64 mathematics library";
#endif

    const struct
    {
        const char* name;
        uint64_t expected;
        uint64_t (*render)();
    } renders[] = {
        { "Init", 0xd39b7bb7a2b2074dull, renderInit },
        { "every section, drive sweeps", 0x76b3bed8d0ac9f89ull, renderEverySectionWithDriveSweeps },
        { "factory presets", 0x1cac5ed10e9cdb25ull, renderFactoryPresets },
    };

    for (const auto& r : renders)
    {
        const uint64_t sum = r.render();
        EXPECT_EQ (sum, r.expected) << r.name << ": 0x" << std::hex << sum;
    }
}
