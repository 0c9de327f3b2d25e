#include "engine/voice/VelmoraVoice.h"

namespace Halvorn
{
VelmoraVoice::VelmoraVoice() = default;
VelmoraVoice::~VelmoraVoice() = default;

void VelmoraVoice::prepare (double sampleRate)
{
    rate = sampleRate;
}

void VelmoraVoice::tempoChanged (float)
{
}

void VelmoraVoice::flush()
{
}

void VelmoraVoice::parameterChanged (int, float)
{
}

void VelmoraVoice::currentProgramChanged (int)
{
}

bool VelmoraVoice::canPlaySound (SynthesizerSound*)
{
    return true;
}

void VelmoraVoice::startNote (int note, float, SynthesizerSound*, int)
{
    frequency = juce::MidiMessage::getMidiNoteInHertz (note);
    sounding = true;
}

void VelmoraVoice::updateNote (int note, float, SynthesizerSound*, int)
{
    frequency = juce::MidiMessage::getMidiNoteInHertz (note);
}

void VelmoraVoice::stopNote (bool allowTailOff)
{
    sounding = false;

    if (! allowTailOff)
    {
        playingNote = -1;
        playingSound = nullptr;
    }
}

void VelmoraVoice::pitchWheelMoved (int)
{
}

void VelmoraVoice::controllerMoved (int, int)
{
}

void VelmoraVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto* left = output.getWritePointer (0);
    auto* right = output.getWritePointer (1);

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const float value = sounding ? 0.1f * (float) std::sin (phase) : 0.0f;
        phase += juce::MathConstants<double>::twoPi * frequency / rate;
        left[i] = value;
        right[i] = value;
    }
}

}
