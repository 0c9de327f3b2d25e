#include "core/presets/VelmoraPresetProvider.h"
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"
#include "engine/voice/VelmoraVoice.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>
#include <xmmintrin.h>

// Ten seconds of a legato phrase at 48 kHz, rendered in 256-sample blocks through the
// synthesiser as the processor drives it. Reported per stereo output sample.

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

void renderPhrase (benchmark::State& state, int presetRow, bool sectionsOn, int eventSpacing)
{
    const unsigned int savedMode = _mm_getcsr();
    _mm_setcsr (savedMode | 0x8040);

    VelmoraSynthesizer synth;
    auto* voice = new VelmoraVoice();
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

    const auto phrase = makePhrase (eventSpacing);
    juce::AudioBuffer<float> buffer (2, kBlockSize);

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
    _mm_setcsr (savedMode);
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
