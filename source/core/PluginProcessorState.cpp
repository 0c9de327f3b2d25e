/*
 * Builds fresh state trees from a preset provider. createState makes the root, fills the bank by
 * calling createPreset for each preset in provider order, and adds the instance parameters beside
 * the bank. Nothing is recorded for undo, as every change passes a null undo manager.
 */
#include "PluginProcessorState.h"

#include "StateTreeIds.h"

namespace Halvorn
{
namespace ids = StateTreeIds;

juce::ValueTree PluginProcessorState::createPreset (const PresetProvider::Preset& preset)
{
    juce::ValueTree tree (ids::preset);
    tree.setProperty (ids::name, preset.getName(), nullptr);
    tree.setProperty (ids::category, preset.getCategory(), nullptr);
    tree.setProperty (ids::author, preset.getAuthor(), nullptr);
    tree.setProperty (ids::url, preset.getUrl(), nullptr);
    tree.setProperty (ids::info, preset.getInfo(), nullptr);
    tree.setProperty (ids::version, preset.getVersion(), nullptr);

    juce::ValueTree midi (ids::midi);
    // The empty node is needed: PluginState::isValidMidiTree asks for a "controllers" child, and a
    // program without one would fail validation.
    midi.appendChild (juce::ValueTree (ids::controllers), nullptr);
    tree.appendChild (midi, nullptr);

    juce::ValueTree parameters (ids::parameters);

    // The tag is the parameter's own number, counted from 0.
    for (int k = 0; k < preset.getNumProgramParameters(); ++k)
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, k }, { ids::value, (double) preset.getParameterValue (k) } }), nullptr);

    tree.appendChild (parameters, nullptr);
    return tree;
}

juce::ValueTree PluginProcessorState::createState (const PresetProvider& provider)
{
    juce::ValueTree state (ids::state, { { ids::version, ids::stateVersion }, { ids::currentProgramIndex, 0 } });

    juce::ValueTree presets (ids::presets);

    for (int i = 0; i < provider.getNumPresets(); ++i)
        presets.addChild (createPreset (provider.getPreset (i)), i, nullptr);

    state.appendChild (presets, nullptr);

    juce::ValueTree parameters (ids::parameters);

    // Instance tags carry on where the program parameters end: with 100 program parameters,
    // instance parameter 2 gets tag 102.
    for (int j = 0; j < provider.getNumInstanceParameters(); ++j)
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, provider.getNumProgramParameters() + j }, { ids::value, (double) provider.getInstanceParameterValue (j) } }), nullptr);

    state.appendChild (parameters, nullptr);
    return state;
}
}
