/*
 * Registers one plain parameter per host slot and plays a sine tone while a note is on. The
 * constructor fills hostParameters in index order; processBlock picks the level from that list by
 * index, and the state methods walk it in the same order. prepareToPlay has to run before
 * processBlock, since a note's phase step is worked out from the sample rate at its note-on. A
 * saved state is taken back only if its children match the list one for one.
 */
#include "StandInProcessor.h"

#include "core/parameters/ParameterTable.h"

namespace Halvorn
{
namespace
{
class StandInParameter : public juce::AudioProcessorParameterWithID
{
public:
    StandInParameter (const juce::String& identifier, const juce::String& hostName, float initialValue)
        : juce::AudioProcessorParameterWithID (juce::ParameterID (identifier, 1), hostName)
        , value (initialValue)
        , defaultValue (initialValue)
    {
    }

    float getValue() const override
    {
        return value.load();
    }
    void setValue (float newValue) override
    {
        value.store (newValue);
    }
    float getDefaultValue() const override
    {
        return defaultValue;
    }
    juce::String getText (float v, int) const override
    {
        return juce::String (v, 3);
    }
    float getValueForText (const juce::String& text) const override
    {
        return text.getFloatValue();
    }

private:
    std::atomic<float> value;
    const float defaultValue;
};

// Indices past the kNumParameters entries of the table get numbered names: index kNumParameters
// gives kUnused1, the next one kUnused2.
juce::String getStandInIdentifier (int index)
{
    if (index < kNumParameters)
        return VelmoraParameterIdentifierString[index];

    return "kUnused" + juce::String (index - kNumParameters + 1);
}

const juce::Identifier stateType{ "state" };
const juce::Identifier valueProperty{ "value" };
} // namespace

StandInProcessor::StandInProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int i = 0; i < kNumHostParameters; ++i)
    {
        auto parameter = std::make_unique<StandInParameter> (getStandInIdentifier (i), getParameterHostName (i), getControlDefault (i));
        // The plain pointer is taken before release() hands ownership to the processor, which
        // deletes the parameter; hostParameters only refers to it.
        hostParameters.push_back (parameter.get());
        addParameter (parameter.release());
    }
}

StandInProcessor::~StandInProcessor() = default;

void StandInProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void StandInProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The block's events are all applied before its first sample, so the last note event decides
    // whether the whole block sounds.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
        {
            noteOn = true;
            phaseStep = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz (message.getNoteNumber()) / sampleRate;
        }
        else if (message.isNoteOff() || message.isAllNotesOff())
        {
            noteOn = false;
        }
    }

    const auto level = noteOn ? hostParameters[kMasterLevel]->getValue() * 0.25f : 0.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto sample = level * (float) std::sin (phase);
        // The phase is kept below two pi and carries over to the next block, so a held note has no
        // jump there.
        phase = std::fmod (phase + phaseStep, juce::MathConstants<double>::twoPi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, sample);
    }
}

void StandInProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateType);

    for (auto* parameter : hostParameters)
    {
        juce::ValueTree node (static_cast<StandInParameter*> (parameter)->getParameterID());
        node.setProperty (valueProperty, parameter->getValue(), nullptr);
        state.appendChild (node, nullptr);
    }

    destData.reset();
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void StandInProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size would turn into a huge size_t, so it counts as empty. Unreadable data gives
    // an invalid tree, which fails the type check below.
    const auto state = juce::ValueTree::readFromData (data, (size_t) juce::jmax (0, sizeInBytes));

    if (! state.hasType (stateType) || state.getNumChildren() != (int) hostParameters.size())
        return;

    // Every child is checked before the first value is set, so a state that does not fit leaves
    // all parameters as they were.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (! state.getChild (i).hasType (static_cast<StandInParameter*> (hostParameters[(size_t) i])->getParameterID()) || ! state.getChild (i).hasProperty (valueProperty))
            return;

    for (int i = 0; i < state.getNumChildren(); ++i)
        hostParameters[(size_t) i]->setValueNotifyingHost ((float) state.getChild (i)[valueProperty]);
}
} // namespace Halvorn
