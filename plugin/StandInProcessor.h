#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Halvorn
{
/** A small processor with the host-facing shape of the instrument (name, buses,
    130 host parameters, a state chunk, a sine voice), so that the plug-in
    targets, their installation and the loading tests can be built and run
    before the full processor is linked in. */
class StandInProcessor : public juce::AudioProcessor
{
public:
    StandInProcessor();
    ~StandInProcessor() override;

    const juce::String getName() const override
    {
        return "Velmora";
    }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.inputBuses.isEmpty() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    double getTailLengthSeconds() const override
    {
        return 0.0;
    }
    bool acceptsMidi() const override
    {
        return true;
    }
    bool producesMidi() const override
    {
        return false;
    }
    juce::AudioProcessorEditor* createEditor() override
    {
        return nullptr;
    }
    bool hasEditor() const override
    {
        return false;
    }

    int getNumPrograms() override
    {
        return 1;
    }
    int getCurrentProgram() override
    {
        return 0;
    }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override
    {
        return "Velmora";
    }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    std::vector<juce::AudioProcessorParameter*> hostParameters;
    double sampleRate = 44100.0;
    double phase = 0.0;
    double phaseStep = 0.0;
    bool noteOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInProcessor)
};
} // namespace Halvorn
