#include "engine/synthesizer/Synthesizer.h"
#include "engine/synthesizer/VelmoraSound.h"

#include <benchmark/benchmark.h>

namespace
{
/** A voice that does no work, so that only the allocator's own cost is measured. */
class SilentVoice : public SynthesizerVoice
{
public:
    bool canPlaySound (SynthesizerSound* sound) override
    {
        return sound != nullptr;
    }

    void startNote (int, float, SynthesizerSound*, int) override {}
    void updateNote (int, float, SynthesizerSound*, int) override {}

    void stopNote (bool allowTailOff) override
    {
        if (! allowTailOff)
        {
            playingNote = -1;
            playingSound = nullptr;
        }
    }

    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    void renderNextBlock (juce::AudioBuffer<float>&, int, int numSamples) override
    {
        benchmark::DoNotOptimize (numSamples);
    }
};

constexpr int kBlockSize = 512;
constexpr int kEventsPerBlock = 64;
}

// One block with 64 events: a held key with legato notes played over it, all released by the
// block's end, so every iteration starts from the same state.
static void BM_SynthesizerDispatch64Events (benchmark::State& state)
{
    Synthesizer synth;
    synth.addVoice (new SilentVoice());
    synth.addSound (new Halvorn::VelmoraSound());
    synth.setSampleRate (48000.0);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    const int spacing = kBlockSize / kEventsPerBlock;

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    for (int i = 1; i < kEventsPerBlock - 1; i += 2)
    {
        const int note = 62 + (i % 12);
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), i * spacing);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), (i + 1) * spacing);
    }

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), kBlockSize - 1);

    for (auto _ : state)
    {
        const juce::ScopedLock sl (synth.getLock());
        synth.renderNextBlock (buffer, midi, 0, kBlockSize);
    }

    state.SetItemsProcessed (state.iterations() * midi.getNumEvents());
}
BENCHMARK (BM_SynthesizerDispatch64Events);
