#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Halvorn
{
class VelmoraAudioProcessor;

/** One of the 130 parameters as the plug-in formats see it. It keeps no value of its own:
    every call goes to the processor's index-based interface, so hosts, the editor and the
    MIDI mapping all read and write the same parameter objects. */
class HostParameter : public juce::AudioProcessorParameterWithID
{
public:
    /** The parameter of host index index (0..129) of processor. */
    HostParameter (VelmoraAudioProcessor& processor, int index);

    /** The stable identifier of a host index: the parameter table's identifier for 0..121,
        "kUnused1" to "kUnused8" for the placeholders 122..129. Every identifier is a valid
        LV2 symbol. */
    static juce::String getIdentifier (int index);

    /** The value a fresh instance without a default bank plays at host index: the first
        factory program's, the instance default for the master level, 0 for the placeholders. */
    static float getFreshInstanceValue (int index);

    /** text cut on a character boundary, so that its UTF-8 form and a terminator fit
        bufferSize bytes. */
    static juce::String cutToBuffer (const juce::String& text, int bufferSize);

    float getValue() const override;
    void setValue (float newValue) override;
    /** The value a fresh instance plays: the default an LV2 description gives its hosts. */
    float getDefaultValue() const override;
    /** The host name, cut to maximumStringLength characters; under the 2.4 ABI also to the
        16 bytes its hosts give a name, terminator included. */
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    /** The display text of value, cut like the name; its hosts give it 24 bytes under the 2.4 ABI. */
    juce::String getText (float value, int maximumStringLength) const override;
    /** The value whose display text is the typed one, read as findValueForText reads it;
        a text that cannot be read keeps the present value. */
    float getValueForText (const juce::String& text) const override;

private:
    bool isUnderAbi24() const noexcept;

    VelmoraAudioProcessor& processor;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (HostParameter)
};

}
