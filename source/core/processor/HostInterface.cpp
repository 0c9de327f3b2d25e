#include "core/display/VelmoraStringConvert.h"
#include "core/processor/VelmoraAudioProcessor.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace Halvorn
{
namespace
{
// The one program hosts see, named after the product.
constexpr const char* kProgramName = "Velmora";
constexpr const char* kUnusedName = "Unused";

bool isSameBits (float a, float b)
{
    uint32_t aBits, bBits;
    std::memcpy (&aBits, &a, sizeof (a));
    std::memcpy (&bBits, &b, sizeof (b));
    return aBits == bBits;
}

// Hosts that show the plug-in's own bank badly when it also reports a program.
bool hostWantsNoPrograms()
{
    const juce::PluginHostType host;
    return host.isLogic() || host.isReaper() || host.isAbletonLive();
}
}

int VelmoraAudioProcessor::getNumParameters()
{
    return kNumHostParameters;
}

const juce::String VelmoraAudioProcessor::getParameterName (int index)
{
    if (index >= 0 && index < kNumHostParameters)
        return parameterNames[index];

    return kUnusedName;
}

float VelmoraAudioProcessor::getParameter (int index)
{
    return static_cast<const VelmoraAudioProcessor&> (*this).getParameter (index);
}

float VelmoraAudioProcessor::getParameter (int index) const
{
    if (auto* parameter = state.getParameterObject (index))
        return parameter->getValue();

    return 0.0f;
}

const juce::String VelmoraAudioProcessor::getParameterText (int index)
{
    if (index < 0 || index >= kNumHostParameters)
        return {};

    return VelmoraStringConvert (index, this).convert (getParameter (index));
}

void VelmoraAudioProcessor::setParameter (int index, float value)
{
    if (auto* parameter = state.getParameterObject (index))
    {
        valuesKnownToHost[index] = value;
        parameter->setValue (value);
    }
}

void VelmoraAudioProcessor::sendParamChangeMessageToListeners (int index, float value)
{
    if (index < 0 || index >= kNumHostParameters)
        return;

    // Known from now on, also while the value is on its way: the change it reports is
    // then not announced again.
    valuesKnownToHost[index] = value;

    if (mustForwardToMessageThread())
        guiQueue.queue (&VelmoraAudioProcessor::tellHostValue, this, index, value);
    else
        tellHostValue (index, value);
}

void VelmoraAudioProcessor::tellHostValue (int index, float value)
{
    juce::AudioProcessor::sendParamChangeMessageToListeners (index, value);
}

void VelmoraAudioProcessor::rememberValuesKnownToHost()
{
    // A host reads the start values when it loads the plug-in, except an LV2 host: it starts
    // from the defaults of the plug-in's description, or from nothing at all, so it knows no
    // value until it is told (a NaN, which no value matches bit for bit).
    for (int index = 0; index < kNumHostParameters; ++index)
    {
        valuesKnownToHost[index] = wrapperType == wrapperType_LV2 ? std::numeric_limits<float>::quiet_NaN() : getParameter (index);
        changedForHost[index] = false;
    }
}

void VelmoraAudioProcessor::parameterChanged (int index, float value)
{
    // Every change reaches the processor here, whatever made it: a restore, the program-change
    // fade, an edit. Registering gives the present values, which a fresh LV2 host lacks.
    if (index < 0 || index >= kNumHostParameters || isSameBits (value, valuesKnownToHost[index]))
        return;

    changedForHost[index] = true;
    announceChangedValuesToHost();
}

void VelmoraAudioProcessor::announceChangedValuesToHost()
{
    if (! announcementPending.exchange (true))
        guiQueue.queue (&VelmoraAudioProcessor::tellHostChangedValues, this);
}

void VelmoraAudioProcessor::tellHostChangedValues()
{
    // Cleared first: a change made while the values are read is announced again.
    announcementPending = false;

    bool toldAny = false;

    for (int index = 0; index < kNumHostParameters; ++index)
    {
        if (! changedForHost[index].exchange (false))
            continue;

        const auto value = getParameter (index);

        // Compared bit for bit, so that a stored NaN is told once rather than every time.
        if (! isSameBits (value, valuesKnownToHost[index]))
        {
            valuesKnownToHost[index] = value;
            tellHostValue (index, value);
            toldAny = true;
        }
    }

    // Hosts of the 2.4 ABI read every value again on a display update.
    if (toldAny)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

//==============================================================================
bool VelmoraAudioProcessor::mustForwardToMessageThread() const
{
    // The VST3 wrapper drops gestures and edits that arrive off the message thread.
    return wrapperType == wrapperType_VST3 && ! juce::MessageManager::existsAndIsCurrentThread();
}

void VelmoraAudioProcessor::hostGestureBegan (int index)
{
    if (index < 0 || index >= kNumHostParameters)
        return;

    if (mustForwardToMessageThread())
        guiQueue.queue (&VelmoraAudioProcessor::tellHostGestureBegan, this, index);
    else
        tellHostGestureBegan (index);
}

void VelmoraAudioProcessor::hostGestureEnded (int index)
{
    if (index < 0 || index >= kNumHostParameters)
        return;

    if (mustForwardToMessageThread())
        guiQueue.queue (&VelmoraAudioProcessor::tellHostGestureEnded, this, index);
    else
        tellHostGestureEnded (index);
}

void VelmoraAudioProcessor::tellHostGestureBegan (int index)
{
    if (auto* parameter = getParameters()[index])
        parameter->beginChangeGesture();
}

void VelmoraAudioProcessor::tellHostGestureEnded (int index)
{
    if (auto* parameter = getParameters()[index])
        parameter->endChangeGesture();
}

//==============================================================================
int VelmoraAudioProcessor::getNumPrograms()
{
    return hostWantsNoPrograms() ? 0 : 1;
}

int VelmoraAudioProcessor::getCurrentProgram()
{
    return 0;
}

void VelmoraAudioProcessor::setCurrentProgram (int)
{
}

const juce::String VelmoraAudioProcessor::getProgramName (int)
{
    return kProgramName;
}

void VelmoraAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void VelmoraAudioProcessor::setProgramMetadata (int program, juce::String key, juce::String value)
{
    state.setProgramMetadata (program, key, value);
}

}
