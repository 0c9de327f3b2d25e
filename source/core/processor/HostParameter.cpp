/*
 * Presents one processor parameter to the host: reads, writes and names go through the processor
 * under a fixed host index, and texts come from the string converter. Defaults are taken from the
 * first factory program or the preset provider's instance defaults, not from the processor's
 * present state. Names and texts are cut first to the caller's character limit and then, under the
 * 2.4 ABI, to a byte limit.
 */
#include "core/processor/HostParameter.h"

#include "core/display/ValueForText.h"
#include "core/display/VelmoraStringConvert.h"
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/VelmoraAudioProcessor.h"

namespace Halvorn
{
namespace
{
// Hosts match saved automation by identifier; a new version would only be needed for
// parameters added later.
constexpr int kParameterVersionHint = 1;

// What a host of the 2.4 ABI gives each parameter name and display text room for, in bytes
// with the terminator.
constexpr int kAbi24NameBufferSize = 16;
constexpr int kAbi24TextBufferSize = 24;
}

juce::String HostParameter::getIdentifier (int index)
{
    if (index >= 0 && index < kNumParameters)
        return VelmoraParameterIdentifierString[index];

    return "kUnused" + juce::String (index - kNumParameters + 1);
}

HostParameter::HostParameter (VelmoraAudioProcessor& owner, int hostIndex)
    : juce::AudioProcessorParameterWithID (juce::ParameterID (getIdentifier (hostIndex), kParameterVersionHint),
                                           getParameterHostName (hostIndex))
    , processor (owner)
    , index (hostIndex)
{
}

// With bufferSize 16 at most 15 bytes are kept. If 14 are used and the next character needs 2, the
// sum of 16 is not below 16, so that character is dropped whole.
juce::String HostParameter::cutToBuffer (const juce::String& text, int bufferSize)
{
    const auto start = text.getCharPointer();
    auto end = start;
    int bytes = 0;

    // Whole characters only, and room left for the terminator.
    while (! end.isEmpty() && bytes + (int) juce::CharPointer_UTF8::getBytesRequiredFor (*end) < bufferSize)
    {
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*end);
        ++end;
    }

    return juce::String (start, end);
}

bool HostParameter::isUnderAbi24() const noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_VST;
}

float HostParameter::getValue() const
{
    // The cast selects the const overload, which reads the parameter object directly.
    return static_cast<const VelmoraAudioProcessor&> (processor).getParameter (index);
}

void HostParameter::setValue (float newValue)
{
    // setParameter notes the value as known to the host before storing it, so the same value is
    // not announced back.
    processor.setParameter (index, newValue);
}

float HostParameter::getFreshInstanceValue (int index)
{
    switch (getParameterStorage (index))
    {
        case ParameterStorage::program:
            return VelmoraPresetProvider::factoryPresetValue[0][index];
        // Instance parameters follow the program parameters in host order, so the subtraction
        // gives their number counted from 0 within their own group.
        case ParameterStorage::instance:
            return VelmoraPresetProvider().getInstanceParameterDefault (index - kNumProgramParameters);
        case ParameterStorage::none:
            break;
    }

    return 0.0f;
}

float HostParameter::getDefaultValue() const
{
    return getFreshInstanceValue (index);
}

juce::String HostParameter::getName (int maximumStringLength) const
{
    const auto name = processor.getParameterName (index).substring (0, maximumStringLength);
    return isUnderAbi24() ? cutToBuffer (name, kAbi24NameBufferSize) : name;
}

juce::String HostParameter::getLabel() const
{
    return {};
}

juce::String HostParameter::getText (float value, int maximumStringLength) const
{
    const auto text = VelmoraStringConvert (index, &processor).convert (value).substring (0, maximumStringLength);
    return isUnderAbi24() ? cutToBuffer (text, kAbi24TextBufferSize) : text;
}

float HostParameter::getValueForText (const juce::String& text) const
{
    // Read once, so the search and the fallback for unreadable text use the same value.
    const auto current = getValue();
    return findValueForText (VelmoraStringConvert (index, &processor), text, current).value_or (current);
}

}
