// The entry point every plug-in format calls to create an instance.

#include "StandInProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Halvorn::StandInProcessor();
}
