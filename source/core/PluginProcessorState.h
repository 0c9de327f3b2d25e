#pragma once

#include "PresetProvider.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** The processor-side plug-in state: the state tree with the parameter objects and the
    program-change fade. */
class PluginProcessorState
{
public:
    /** A new "preset" tree holding the metadata and the program parameter values of one
        preset, with an empty MIDI map. */
    static juce::ValueTree createPreset (const PresetProvider::Preset& preset);

    /** A new "state" tree: every preset of the provider as the bank, program 0 current,
        and the provider's instance parameter values. */
    static juce::ValueTree createState (const PresetProvider& provider);
};
}
