#pragma once

#include "core/state/MidiControl.h"
#include "core/threads/CallQueue.h"
#include "core/threads/ReadWriteMutex.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Halvorn
{
class AutomationManager;
class VelmoraAudioProcessor;

/** MIDI learn and the learnt controller mapping, run once per audio block.

    While a learn runs, the block's controller, pitch-wheel, polyphonic-aftertouch and
    channel-pressure events are counted per source; the source that reaches six events
    first, or the busiest source when the time runs out, is assigned to the learnt
    parameter. Otherwise each such event moves the parameters its source is assigned to,
    inside an auto-ending host gesture. The channel plays no part. */
class MidiProcessor
{
public:
    /** Events from one source that settle a learn at once. */
    static constexpr int kEventsToLearn = 6;

    /** Builds an idle learn state bound to queue (the "Audio" queue). */
    explicit MidiProcessor (vf::CallQueue& queue);

    /** Starts a learn: at once on the bound queue's thread, otherwise posted there. */
    void learn (int parameter, float min, float max, int timeoutMs);

    /** Starts a learn of parameter over min..max that runs timeoutMs milliseconds of audio;
        replaces a learn already running and clears the counts. */
    void learnInternal (int parameter, float min, float max, int timeoutMs);

    /** The block step: learn from, or map, the block's events. numSamples is the block's
        length and sampleRate the processor's rate; map is the current program's
        controller map. Runs on the audio thread; allocates nothing. */
    void process (const juce::MidiBuffer& midiMessages, int numSamples, double sampleRate, MidiControl& map,
                  AutomationManager& automationManager, VelmoraAudioProcessor& processor);

    /** The parameter being learnt, -1 when no learn runs. */
    int getLearnParameter() const;

    /** Milliseconds the running learn has left. */
    int getLearnTimeout() const;

    /** The source and normalised value of an event that can drive parameters: controller
        (source = controller number), pitch wheel (128), polyphonic aftertouch (129) or
        channel pressure (130). False for every other or incomplete event. */
    static bool readSource (const juce::uint8* data, int numBytes, int& source, float& value) noexcept;

private:
    void learnFrom (const juce::MidiBuffer& midiMessages, int numSamples, double sampleRate, MidiControl& map);
    void map (const juce::MidiBuffer& midiMessages, MidiControl& map, AutomationManager& automationManager,
              VelmoraAudioProcessor& processor);
    void finishLearn (int source, MidiControl& map);

    int eventCounts[MidiControl::kNumSources] = {};
    int timeoutMs = 0;
    int parameter = -1;
    float min = 0.0f;
    float max = 0.0f;
    vf::ReadWriteMutex lock;
    vf::CallQueue& queue;

    JUCE_DECLARE_NON_COPYABLE (MidiProcessor)
};

}
