// The whole voice, driven through the synthesiser as the processor drives it, summed into a
// checksum of every output sample's bits: phrases of fresh and legato notes, pitch bends, random
// host block sizes, and parameter moves at random moments (switches included, so that sections
// fade in and out mid-note). The expected sums were taken from the voice as it was voiced: a
// faster render must keep every sample bit for bit. They hold for x86-64, whose single-precision
// mathematics library the coefficients come from.

#include "core/presets/VelmoraPresetProvider.h"
#include "dsp/DspTestUtils.h"
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"
#include "engine/voice/VelmoraVoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>

using namespace Halvorn;

namespace
{
// A small deterministic generator, so that every run sees the same events.
using Random = SPKitTest::SeededRandom;

/** The bits' checksum of every sample, with a count of audible samples and whether all
    were finite. */
struct Checksum : SPKitTest::SampleChecksum
{
    void add (const float* samples, int n)
    {
        SampleChecksum::add (samples, n);

        for (int i = 0; i < n; ++i)
        {
            audible += samples[i] != 0.0f ? 1 : 0;
            finite = finite && std::isfinite (samples[i]);
        }
    }

    int64_t audible = 0;
    bool finite = true;
};

/** How a run moves the voice besides its notes. */
struct Moves
{
    /** Chance per host block that one random parameter jumps to a random value (a third of the
        jumps land exactly on 0 or 1, as switches do). */
    float parameterChance = 0.0f;

    /** Chance per host block of a pitch-wheel move. */
    float bendChance = 0.0f;
};

/** The sections a plain patch leaves off, all on. */
const std::pair<int, float> everythingOn[] = {
    { kDrive, 1.0f }, { kPhaserEnable, 1.0f }, { kDelayEnable, 1.0f }, { kHpfDelayMix, 1.0f }, { kBpfDelayMix, 1.0f }, { kHpfDelayFeedback, 0.6f }, { kBpfDelayFeedback, 0.6f }, { kDelayLengthL, 0.1f }, { kDelayLengthR, 0.15f }, { kEqEnable, 1.0f }, { kEq1Gain, 0.6f }, { kEq2Type, 0.5f }, { kSpread, 1.0f }, { kSpreadLfoRate, 0.7f }, { kOscMod, 0.8f }, { kOscMass, 0.6f }
};

/** Renders seconds of a random phrase from a prepared synthesiser and sums both channels. */
void renderPhrase (VelmoraSynthesizer& synth, VelmoraVoice& voice, double rate, double seconds, const Moves& moves,
                   Random& random, Checksum& sum)
{
    juce::AudioBuffer<float> buffer (2, 1024);
    const int total = (int) (seconds * rate);

    for (int done = 0; done < total;)
    {
        const int n = std::min (total - done, 1 + random.below (random.chance (0.5f) ? 1024 : 96));
        juce::MidiBuffer midi;

        // About four note events a second, at a random place in the block.
        if (random.chance (4.0f * (float) n / (float) rate))
        {
            // Few keys, so that releases often meet a held one.
            const int note = 48 + 5 * random.below (6);
            const int offset = random.below (n);
            const int what = random.below (8);

            if (what == 0)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), offset);
            else if (what < 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), offset);
            else
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.below (127))), offset);
        }

        if (random.chance (moves.bendChance))
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.below (16384)), random.below (n));

        if (random.chance (moves.parameterChance))
        {
            const int index = random.below (kNumParameters);
            const float value = random.chance (0.33f) ? (random.chance (0.5f) ? 0.0f : 1.0f) : random.uniform (0.0f, 1.0f);
            voice.parameterChanged (index, value);
        }

        synth.renderNextBlock (buffer, midi, 0, n);
        sum.add (buffer.getReadPointer (0), n);
        sum.add (buffer.getReadPointer (1), n);
        done += n;
    }
}

struct Rig
{
    explicit Rig (double rateToUse)
        : rate (rateToUse)
    {
        voice = new VelmoraVoice();
        synth.addVoice (voice);
        synth.addSound (new VelmoraSound());
        synth.setSampleRate (rate);
        voice->prepare (rate);
    }

    void load (int row)
    {
        for (int i = 0; i < kNumProgramParameters; ++i)
            voice->parameterChanged (i, VelmoraPresetProvider::factoryPresetValue[row][i]);

        voice->parameterChanged (kMasterLevel, 0.5f);
        voice->tempoChanged (120.0f);
        voice->flush();
    }

    double rate;
    VelmoraSynthesizer synth;
    VelmoraVoice* voice = nullptr;
};

struct VoiceRun
{
    const char* name;
    uint64_t expected;
    double rate;
    bool sectionsOn;
    Moves moves;
    uint32_t seed;
};

Checksum runInitPatch (const VoiceRun& run)
{
    Rig rig (run.rate);
    rig.load (VelmoraPresetProvider::kInitPresetRow);

    if (run.sectionsOn)
        for (const auto& [index, value] : everythingOn)
            rig.voice->parameterChanged (index, value);

    Random random (run.seed);
    Checksum sum;
    renderPhrase (rig.synth, *rig.voice, run.rate, 10.0, run.moves, random, sum);
    return sum;
}
} // namespace

TEST (VoiceChecksums, TheVoiceKeepsItsOutputBitForBit)
{
#if ! defined(__x86_64__)
    GTEST_SKIP() << "the sums were taken with the x86-64 mathematics library";
#endif

    const SPKitTest::ScopedFlushToZero ftz;

    const VoiceRun runs[] = {
        { "Init patch", 0xfbcd46586ad139d5ull, 48000.0, false, {}, 1 },
        { "Init patch, every section on", 0xc2eb6e6d24444cdaull, 48000.0, true, {}, 2 },
        { "Init patch, every section on, bends", 0x50e02d3ac6da3307ull, 44100.0, true, { 0.0f, 0.05f }, 3 },
        { "Init patch, parameters moving", 0xc5007700c0acd624ull, 48000.0, false, { 0.2f, 0.02f }, 4 },
        { "Every section on, parameters moving", 0x0424dff977ac1fb2ull, 96000.0, true, { 0.2f, 0.02f }, 5 },
    };

    for (const auto& run : runs)
    {
        const Checksum sum = runInitPatch (run);
        EXPECT_EQ (sum.value, run.expected) << run.name << ": 0x" << std::hex << sum.value;

        // A sum over silence or over numbers run wild would guard nothing.
        EXPECT_GT (sum.audible, (int64_t) (run.rate * 10.0)) << run.name;
        EXPECT_TRUE (sum.finite) << run.name;
    }
}

TEST (VoiceChecksums, EveryFactoryPresetKeepsItsOutputBitForBit)
{
#if ! defined(__x86_64__)
    GTEST_SKIP() << "the sums were taken with the x86-64 mathematics library";
#endif

    const SPKitTest::ScopedFlushToZero ftz;
    Rig rig (48000.0);
    Random random (6);
    Checksum sum;

    // One voice plays every preset in turn, as a user stepping through the bank hears them.
    for (int row = 0; row < VelmoraPresetProvider::kNumFactoryPresets; ++row)
    {
        rig.voice->currentProgramChanged (row);
        rig.load (row);
        renderPhrase (rig.synth, *rig.voice, rig.rate, 0.4, { 0.0f, 0.02f }, random, sum);
    }

    EXPECT_EQ (sum.value, 0x90bb90d9c725bf21ull) << "0x" << std::hex << sum.value;
    EXPECT_GT (sum.audible, (int64_t) rig.rate * VelmoraPresetProvider::kNumFactoryPresets / 4);
    EXPECT_TRUE (sum.finite);
}
