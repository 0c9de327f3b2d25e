#pragma once

#include "engine/synthesizer/Synthesizer.h"
#include "engine/synthesizer/VelmoraSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

/** A voice that writes every call it receives as one line of text, so that tests can compare
    what the synthesizer did with a list of expected lines. It marks itself idle on a stop
    without tail-off, as a real voice must. */
class RecordingVoice : public SynthesizerVoice
{
public:
    explicit RecordingVoice (std::vector<std::string>& logToUse, std::string prefixToUse = {})
        : log (logToUse)
        , prefix (std::move (prefixToUse))
    {
    }

    bool canPlaySound (SynthesizerSound* sound) override
    {
        return dynamic_cast<Halvorn::VelmoraSound*> (sound) != nullptr;
    }

    void startNote (int note, float velocity, SynthesizerSound*, int pitchWheel) override
    {
        lastVelocity = velocity;
        write ("start ", note, " v", velocity, " w", pitchWheel);
    }

    void updateNote (int note, float velocity, SynthesizerSound*, int) override
    {
        write ("update ", note, " v", velocity);
    }

    void stopNote (bool allowTailOff) override
    {
        write (allowTailOff ? "stop tail" : "stop hard");

        if (! allowTailOff)
        {
            playingNote = -1;
            playingSound = nullptr;
        }
    }

    void pitchWheelMoved (int value) override
    {
        write ("wheel ", value);
    }

    void controllerMoved (int controller, int value) override
    {
        write ("cc ", controller, " ", value);
    }

    void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override
    {
        if (logRenders)
            write ("render ", startSample, " ", numSamples);

        if (onRender)
            onRender();
    }

    /** The velocity of the last fresh note. */
    float lastVelocity = 0.0f;

    /** Whether render calls are written to the log. */
    bool logRenders = false;

    /** Called from inside every render, with the synthesizer's lock held. */
    std::function<void()> onRender;

private:
    template <typename... Parts>
    void write (const Parts&... parts)
    {
        std::ostringstream line;
        line << prefix;
        (line << ... << parts);
        log.push_back (line.str());
    }

    std::vector<std::string>& log;
    std::string prefix;
};

/** A synthesizer with recording voices and the instrument's sound, as the processor sets it up. */
struct RecordingSynth
{
    explicit RecordingSynth (int numVoices = 1)
    {
        for (int i = 0; i < numVoices; ++i)
        {
            auto* voice = new RecordingVoice (log, numVoices > 1 ? std::to_string (i) + ": " : std::string());
            voices.push_back (voice);
            synth.addVoice (voice);
        }

        synth.addSound (new Halvorn::VelmoraSound());
    }

    /** Renders one block with the events at the given positions. */
    void render (const std::vector<std::pair<int, juce::MidiMessage>>& events, int startSample, int numSamples)
    {
        juce::MidiBuffer midi;

        for (const auto& [position, message] : events)
            midi.addEvent (message, position);

        synth.renderNextBlock (buffer, midi, startSample, numSamples);
    }

    /** Sends the messages in order, each at its own sample of one block. */
    void play (const std::vector<juce::MidiMessage>& messages)
    {
        std::vector<std::pair<int, juce::MidiMessage>> events;

        for (size_t i = 0; i < messages.size(); ++i)
            events.emplace_back ((int) i, messages[i]);

        render (events, 0, (int) messages.size() + 1);
    }

    std::vector<std::string> log;
    std::vector<RecordingVoice*> voices;
    Synthesizer synth;
    juce::AudioBuffer<float> buffer{ 2, 1024 };
};
