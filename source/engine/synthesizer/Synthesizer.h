#pragma once

#include "engine/synthesizer/SynthesizerSound.h"
#include "engine/synthesizer/SynthesizerVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** A monophonic legato voice allocator.

    It owns the voices, shares the sounds, remembers each MIDI channel's pitch wheel and
    sustain pedal and keeps a stack of the keys held down. A note that arrives while another
    key is held retunes the sounding voice instead of starting it; releasing a key while others
    remain held returns the voice to the most recent of them. Every operation takes one
    re-entrant lock, so the operations may call each other, and voices may call back into the
    synthesizer while it renders. */
class Synthesizer
{
public:
    /** An empty synthesizer: no voices, no sounds, every pitch wheel centred. */
    Synthesizer();

    /** Releases the sounds and deletes the voices, last first. */
    virtual ~Synthesizer();

    /** Starts a note, or retunes the sounding voice legato when other keys are held.
        The channel must be 1 to 16. */
    virtual void noteOn (int channel, int note, float velocity);

    /** Releases a key: stops the voice when no key remains held (unless a pedal holds it),
        otherwise returns it to the most recent held key. The channel must be 1 to 16. */
    virtual void noteOff (int channel, int note, bool allowTailOff);

    /** Forgets every held key and stops the voices playing the channel (every voice for a
        channel of 0 or less); clears every channel's sustain pedal. */
    virtual void allNotesOff (int channel, bool allowTailOff);

    /** Passes a pitch-wheel position to the voices playing the channel (all for 0 or less). */
    virtual void handlePitchWheel (int channel, int value);

    /** Handles the pedal controllers, then passes the controller to the voices playing the
        channel (all for 0 or less). */
    virtual void handleController (int channel, int controller, int value);

    /** Sustain pedal: while down, released keys keep sounding; lifting it stops them. */
    virtual void handleSustainPedal (int channel, bool down);

    /** Sostenuto pedal: holds only the voices that were sounding when it went down. */
    virtual void handleSostenutoPedal (int channel, bool down);

    /** Soft pedal: received and ignored. */
    virtual void handleSoftPedal (int channel, bool down);

    /** Adds a voice; the synthesizer owns it from then on. */
    void addVoice (SynthesizerVoice* newVoice);

    /** Adds a counted reference to a sound. */
    void addSound (SynthesizerSound* newSound);

    /** Stores a new output rate in the synthesizer and its voices, stopping every note at once
        when it differs from the present one. */
    void setSampleRate (double newRate);

    /** Renders numSamples samples from startSample on, splitting the block at each MIDI event
        and dispatching the event between the pieces. Events at or after the end of the block
        are dispatched at its last sample, so no note-off is ever lost. */
    void renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midiData, int startSample, int numSamples);

    /** Renders a part of a block that goes on after it: as renderNextBlock, except that the events
        at or after the part's end are left for the parts still to come. The last part of a block
        is rendered with renderNextBlock. */
    void renderPartOfBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midiData, int startSample, int numSamples);

    /** The lock every operation takes; hold it to keep the synthesizer still across calls. */
    const juce::CriticalSection& getLock() const noexcept
    {
        return lock;
    }

    /** The number of voices. */
    int getNumVoices() const;

    /** The voice at index, or null if there is none. */
    SynthesizerVoice* getVoice (int index) const;

    /** The number of sounds. */
    int getNumSounds() const;

    /** The sound at index, or null if there is none. */
    SynthesizerSound* getSound (int index) const;

    /** The output rate in Hz; 0 until one is given. */
    double getSampleRate() const;

protected:
    /** An idle voice that can play the sound; failing that, with steal, the one that started
        its note longest ago; else null. */
    virtual SynthesizerVoice* findFreeVoice (SynthesizerSound* sound, bool steal) const;

    /** Serialises every operation; re-entrant, with priority inheritance. */
    juce::CriticalSection lock;

    /** The voices, owned. */
    juce::OwnedArray<SynthesizerVoice> voices;

    /** The sounds, shared with the voices playing them. */
    juce::ReferenceCountedArray<SynthesizerSound> sounds;

private:
    /** The number of MIDI channels. */
    static constexpr int kNumMidiChannels = 16;

    /** The pitch-wheel position at rest. */
    static constexpr int kPitchWheelCentre = 8192;

    int lastPitchWheelFor (int channel) const noexcept;
    void dispatch (const juce::MidiMessageMetadata& event);
    void renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples);
    void renderWithEvents (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midiData, int startSample, int numSamples, bool endsTheBlock);

    /** The last pitch-wheel position per MIDI channel (index channel - 1). */
    int lastPitchWheel[kNumMidiChannels];

    /** The output rate in Hz. */
    double sampleRate = 0.0;

    /** Counts fresh note starts; the oldest start is the one stolen. */
    juce::uint32 noteOnCounter = 0;

    /** With one voice, every fresh note takes the voice by stealing it. */
    bool stealNotes = true;

    /** One bit per MIDI channel, set while its sustain pedal is down. */
    juce::BigInteger sustainDown;

    /** The keys held down, the most recent last; the same key may appear more than once. */
    std::vector<int> heldNotes;

    JUCE_DECLARE_NON_COPYABLE (Synthesizer)
};
