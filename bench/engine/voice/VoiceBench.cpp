#include "core/presets/VelmoraPresetProvider.h"
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"
#include "engine/voice/VelmoraVoice.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>
#include <xmmintrin.h>

// Ten seconds of a legato phrase at 48 kHz, rendered in 256-sample blocks through the
// synthesiser as the processor drives it, reported per stereo output sample; and single blocks
// of a voice holding a note and of one that has fallen silent after its note, reported per block.

namespace
{
using namespace Halvorn;

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr int kPhraseSeconds = 10;
constexpr int kPhraseSamples = kPhraseSeconds * (int) kSampleRate;
constexpr int kPhraseBlocks = kPhraseSamples / kBlockSize;

/** Every section on: full drive, phaser, both delays with full sends, equaliser, spread,
    detune and mass. */
const std::pair<int, float> everythingOn[] = {
    { kDrive, 1.0f }, { kPhaserEnable, 1.0f }, { kDelayEnable, 1.0f }, { kHpfDelayMix, 1.0f }, { kBpfDelayMix, 1.0f }, { kHpfDelayFeedback, 0.6f }, { kBpfDelayFeedback, 0.6f }, { kDelayLengthL, 0.1f }, { kDelayLengthR, 0.15f }, { kEqEnable, 1.0f }, { kEq1Gain, 0.6f }, { kEq2Type, 0.5f }, { kSpread, 1.0f }, { kSpreadLfoRate, 0.7f }, { kOscMod, 0.8f }, { kOscMass, 0.6f }
};

/** The MIDI of each block: a legato phrase of eighth notes at 120 bpm over held keys, or, for
    the dense case, an event every spacing samples. */
std::vector<juce::MidiBuffer> makePhrase (int spacing)
{
    std::vector<juce::MidiBuffer> blocks ((size_t) kPhraseBlocks);
    const int notes[] = { 48, 55, 60, 63, 67, 70, 72, 75 };
    int event = 0;

    for (int position = 0; position < kPhraseSamples; position += spacing, ++event)
    {
        auto& block = blocks[(size_t) (position / kBlockSize)];
        const int offset = position % kBlockSize;
        const int note = notes[event % 8];

        // Keys are pressed and released over held ones; every eighth event releases them all, so
        // fresh notes and legato notes alternate.
        if (event % 8 == 7)
            block.addEvent (juce::MidiMessage::allNotesOff (1), offset);
        else if (event % 2 == 0)
            block.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (64 + event % 64)), offset);
        else
            block.addEvent (juce::MidiMessage::noteOff (1, notes[(event + 5) % 8]), offset);
    }

    return blocks;
}

/** Flush-to-zero and denormals-are-zero for the life of a benchmark, as the audio block sets them. */
struct ScopedFlushToZero
{
    ScopedFlushToZero()
    {
        _mm_setcsr (savedMode | 0x8040);
    }

    ~ScopedFlushToZero()
    {
        _mm_setcsr (savedMode);
    }

    const unsigned int savedMode = _mm_getcsr();
};

/** A synthesiser with the voice prepared at 48 kHz, a preset loaded and, if asked, every section on. */
struct VoiceRig
{
    VoiceRig (int presetRow, bool sectionsOn)
        : voice (new VelmoraVoice())
    {
        synth.addVoice (voice);
        synth.addSound (new VelmoraSound());
        synth.setSampleRate (kSampleRate);
        voice->prepare (kSampleRate);

        for (int i = 0; i < kNumProgramParameters; ++i)
            voice->parameterChanged (i, VelmoraPresetProvider::factoryPresetValue[presetRow][i]);

        voice->parameterChanged (kMasterLevel, 0.5f);

        if (sectionsOn)
            for (const auto& [index, value] : everythingOn)
                voice->parameterChanged (index, value);

        voice->tempoChanged (120.0f);
        voice->flush();
    }

    /** Renders seconds of blocks with the MIDI of the first block only. */
    void render (double seconds, const juce::MidiBuffer& firstBlock)
    {
        const juce::ScopedLock sl (synth.getLock());
        const juce::MidiBuffer none;

        for (int block = 0; block < (int) (seconds * kSampleRate) / kBlockSize; ++block)
            synth.renderNextBlock (buffer, block == 0 ? firstBlock : none, 0, kBlockSize);
    }

    VelmoraSynthesizer synth;
    VelmoraVoice* voice;
    juce::AudioBuffer<float> buffer { 2, kBlockSize };
};

void renderPhrase (benchmark::State& state, int presetRow, bool sectionsOn, int eventSpacing)
{
    const ScopedFlushToZero ftz;
    VoiceRig rig (presetRow, sectionsOn);
    auto& synth = rig.synth;
    auto& buffer = rig.buffer;
    const auto phrase = makePhrase (eventSpacing);
    for (auto _ : state)
    {
        const juce::ScopedLock sl (synth.getLock());

        for (const auto& midi : phrase)
            synth.renderNextBlock (buffer, midi, 0, kBlockSize);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Seconds per stereo output sample, shown with its prefix (e.g. "480ns").
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * kPhraseSamples,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Seconds after the note's release within which every tail of the sections has died away: the
    delays at feedback 0.6 and the band-pass loop's 50 s envelope. */
constexpr double kTailSeconds = 60.0;

/** One block of a voice holding a note, or of one whose note ended long ago. */
void renderBlock (benchmark::State& state, bool sectionsOn, bool holding)
{
    const ScopedFlushToZero ftz;
    VoiceRig rig (VelmoraPresetProvider::kInitPresetRow, sectionsOn);
    juce::MidiBuffer noteOn, noteOff;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

    rig.render (0.5, noteOn);

    if (! holding)
        rig.render (kTailSeconds, noteOff);

    const juce::MidiBuffer none;

    for (auto _ : state)
    {
        const juce::ScopedLock sl (rig.synth.getLock());
        rig.synth.renderNextBlock (rig.buffer, none, 0, kBlockSize);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }
}
} // namespace

static void BM_VoiceInitPatch (benchmark::State& state)
{
    renderPhrase (state, VelmoraPresetProvider::kInitPresetRow, false, 6000);
}
BENCHMARK (BM_VoiceInitPatch)->Unit (benchmark::kMillisecond);

static void BM_VoiceEverythingOn (benchmark::State& state)
{
    renderPhrase (state, VelmoraPresetProvider::kInitPresetRow, true, 6000);
}
BENCHMARK (BM_VoiceEverythingOn)->Unit (benchmark::kMillisecond);

static void BM_VoiceFactoryPreset0 (benchmark::State& state)
{
    renderPhrase (state, 0, false, 6000);
}
BENCHMARK (BM_VoiceFactoryPreset0)->Unit (benchmark::kMillisecond);

static void BM_VoiceMidiDense (benchmark::State& state)
{
    renderPhrase (state, VelmoraPresetProvider::kInitPresetRow, false, 32);
}
BENCHMARK (BM_VoiceMidiDense)->Unit (benchmark::kMillisecond);

static void BM_VoiceBlockHeldNote (benchmark::State& state)
{
    renderBlock (state, false, true);
}
BENCHMARK (BM_VoiceBlockHeldNote)->Unit (benchmark::kMicrosecond);

static void BM_VoiceBlockHeldNoteEverythingOn (benchmark::State& state)
{
    renderBlock (state, true, true);
}
BENCHMARK (BM_VoiceBlockHeldNoteEverythingOn)->Unit (benchmark::kMicrosecond);

static void BM_VoiceBlockSilent (benchmark::State& state)
{
    renderBlock (state, false, false);
}
BENCHMARK (BM_VoiceBlockSilent)->Unit (benchmark::kMicrosecond);

static void BM_VoiceBlockSilentEverythingOn (benchmark::State& state)
{
    renderBlock (state, true, false);
}
BENCHMARK (BM_VoiceBlockSilentEverythingOn)->Unit (benchmark::kMicrosecond);
