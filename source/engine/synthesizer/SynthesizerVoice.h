#pragma once

#include "engine/synthesizer/SynthesizerSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One voice of a Synthesizer: it plays one note of one sound at a time.

    The synthesizer keeps the bookkeeping fields below up to date; a voice that is stopped
    without tail-off marks itself idle by setting playingNote to -1 and releasing playingSound. */
class SynthesizerVoice
{
public:
    /** A voice starts idle, at 44.1 kHz. */
    SynthesizerVoice() = default;

    /** Releases the sound the voice was playing, if any. */
    virtual ~SynthesizerVoice() = default;

    /** True if this voice can play the given sound. */
    virtual bool canPlaySound (SynthesizerSound* sound) = 0;

    /** Starts a fresh note; pitchWheel is the channel's last wheel position (0..16383). */
    virtual void startNote (int note, float velocity, SynthesizerSound* sound, int pitchWheel) = 0;

    /** Retunes the sounding note legato, without restarting it. */
    virtual void updateNote (int note, float velocity, SynthesizerSound* sound, int pitchWheel) = 0;

    /** Stops the note: with allowTailOff its release runs; without, the voice must also mark
        itself idle (playingNote -1, playingSound null). */
    virtual void stopNote (bool allowTailOff) = 0;

    /** The pitch wheel moved to value (0..16383, centre 8192). */
    virtual void pitchWheelMoved (int value) = 0;

    /** A controller (or pedal) moved. */
    virtual void controllerMoved (int controller, int value) = 0;

    /** Renders numSamples samples into output from startSample on. */
    virtual void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) = 0;

    /** The MIDI note number being played, -1 when idle. */
    int getCurrentlyPlayingNote() const noexcept
    {
        return playingNote;
    }

    /** The sound being played, null when idle. */
    SynthesizerSound* getCurrentlyPlayingSound() const noexcept
    {
        return playingSound.get();
    }

    /** The synthesizer's note-on count at which this voice last started a note. */
    juce::uint32 getNoteOnTime() const noexcept
    {
        return noteOnTime;
    }

    /** True while the key of the voice's fresh note (or a legato key after it) is held. */
    bool isKeyDown() const noexcept
    {
        return keyIsDown;
    }

    /** True if the voice was sounding when the sostenuto pedal last went down. */
    bool isSostenutoDown() const noexcept
    {
        return sostenutoDown;
    }

    /** The output sample rate in Hz given by the synthesizer. */
    double getSampleRate() const noexcept
    {
        return sampleRate;
    }

    /** True if the voice has a sound and that sound applies to the given MIDI channel. */
    bool isPlayingChannel (int channel) const;

protected:
    /** Sample rate a voice assumes until the synthesizer gives it one. */
    static constexpr double kDefaultSampleRate = 44100.0;

    /** The output sample rate in Hz. */
    double sampleRate = kDefaultSampleRate;

    /** The MIDI note number being played, -1 when idle. */
    int playingNote = -1;

    /** The synthesizer's note-on count when this voice last started a note. */
    juce::uint32 noteOnTime = 0;

    /** The sound being played, null when idle. */
    SynthesizerSound::Ptr playingSound;

    /** Set at a fresh start, cleared when the last held key goes up. */
    bool keyIsDown = false;

    /** The voice was sounding when the sostenuto pedal went down. */
    bool sostenutoDown = false;

private:
    friend class Synthesizer;

    JUCE_DECLARE_NON_COPYABLE (SynthesizerVoice)
};
