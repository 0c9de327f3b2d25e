#pragma once

#include "engine/parameters/ParameterListener.h"
#include "engine/parameters/ProgramChangeListener.h"
#include "engine/synthesizer/SynthesizerVoice.h"

namespace Halvorn
{
/** Placeholder voice: a quiet sine per note. */
class VelmoraVoice : public SynthesizerVoice,
                     public ParameterListener,
                     public ProgramChangeListener
{
public:
    VelmoraVoice();
    ~VelmoraVoice() override;

    void prepare (double sampleRate);
    void tempoChanged (float bpm);
    void flush();
    void parameterChanged (int index, float value) override;
    void currentProgramChanged (int program) override;

    bool canPlaySound (SynthesizerSound*) override;
    void startNote (int note, float velocity, SynthesizerSound* sound, int pitchWheel) override;
    void updateNote (int note, float velocity, SynthesizerSound* sound, int pitchWheel) override;
    void stopNote (bool allowTailOff) override;
    void pitchWheelMoved (int value) override;
    void controllerMoved (int controller, int value) override;
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

private:
    double rate = 44100.0;
    double phase = 0.0;
    double frequency = 0.0;
    bool sounding = false;
};

}
