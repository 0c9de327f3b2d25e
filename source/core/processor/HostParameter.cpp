#include "core/processor/HostParameter.h"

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

float HostParameter::getValue() const
{
    return static_cast<const VelmoraAudioProcessor&> (processor).getParameter (index);
}

void HostParameter::setValue (float newValue)
{
    processor.setParameter (index, newValue);
}

float HostParameter::getFreshInstanceValue (int index)
{
    switch (getParameterStorage (index))
    {
        case ParameterStorage::program:
            return VelmoraPresetProvider::factoryPresetValue[0][index];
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
    return processor.getParameterName (index).substring (0, maximumStringLength);
}

juce::String HostParameter::getLabel() const
{
    return {};
}

juce::String HostParameter::getText (float value, int maximumStringLength) const
{
    return VelmoraStringConvert (index, &processor).convert (value).substring (0, maximumStringLength);
}

float HostParameter::getValueForText (const juce::String&) const
{
    return getValue();
}

}
