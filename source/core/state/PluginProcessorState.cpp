/*
 * Connects the stored state tree with the live parameter objects and the program-change manager.
 * Parameter objects are created once, program parameters first and instance parameters after them,
 * and are then found by position. Restoring a state swaps the tree, reselects its current program
 * and hands over the instance values. A direct selection records the index, pushes the values and
 * informs the manager, while a program announced by the manager is only recorded here.
 */
#include "core/state/PluginProcessorState.h"

#include "core/state/SharedPrograms.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"

namespace Halvorn
{
namespace ids = StateTreeIds;

juce::ValueTree PluginProcessorState::createPreset (const PresetProvider::Preset& preset)
{
    juce::ValueTree tree (ids::preset);
    // The null argument is the undo manager: building the tree leaves no undo steps.
    tree.setProperty (ids::name, preset.getName(), nullptr);
    tree.setProperty (ids::category, preset.getCategory(), nullptr);
    tree.setProperty (ids::author, preset.getAuthor(), nullptr);
    tree.setProperty (ids::url, preset.getUrl(), nullptr);
    tree.setProperty (ids::info, preset.getInfo(), nullptr);
    tree.setProperty (ids::version, preset.getVersion(), nullptr);

    juce::ValueTree midi (ids::midi);
    midi.appendChild (juce::ValueTree (ids::controllers), nullptr);
    tree.appendChild (midi, nullptr);

    juce::ValueTree parameters (ids::parameters);

    // The tag is the parameter's index, the same number that getParameterObject takes.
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

    // Instance tags continue after the program tags: if there were 100 program parameters, the
    // first instance parameter would get tag 100.
    for (int j = 0; j < provider.getNumInstanceParameters(); ++j)
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, provider.getNumProgramParameters() + j }, { ids::value, (double) provider.getInstanceParameterDefault (j) } }), nullptr);

    state.appendChild (parameters, nullptr);
    return state;
}

//==============================================================================
PluginProcessorState::PluginProcessorState (const PresetProvider& provider, vf::CallQueue& audioQueue)
    // The programs are stand-ins for programs every instance shares until it edits them.
    : PluginState (audioQueue, SharedPrograms::createState (provider))
    , programChangeManager (*this, audioQueue)
{
    const auto& firstPreset = provider.getPreset (0);

    // Objects are appended, and getParameterObject looks them up by position, so both loops must
    // run in ascending index order, with the program parameters first.
    for (int k = 0; k < getNumProgramParameters(); ++k)
        addParameterObject (provider.getProgramParameterName (k), k, firstPreset.getParameterValue (k));

    for (int j = 0; j < getNumInstanceParameters(); ++j)
        addParameterObject (provider.getInstanceParameterName (j), provider.getNumProgramParameters() + j, provider.getInstanceParameterDefault (j));

    programChangeManager.addListener (this, queue);
}

PluginProcessorState::~PluginProcessorState()
{
    // Both kinds of registration are undone here because the parameters and the manager, being
    // members, still exist until this body has finished.
    for (auto* parameter : parameterObjects)
        parameter->removeListener (this);

    programChangeManager.removeListener (this);
}

void PluginProcessorState::addParameterObject (juce::String tag, int index, float value)
{
    auto* parameter = parameterObjects.add (new Parameter (tag, index, queue, value));
    parameter->addListener (this, queue);
}

Parameter* PluginProcessorState::getParameterObject (int index) const
{
    // OwnedArray returns nullptr for an index out of range, which is why callers test the result.
    return parameterObjects[index];
}

bool PluginProcessorState::invariant() const
{
    return true;
}

void PluginProcessorState::setState (juce::ValueTree state)
{
    setState (state, {});
}

void PluginProcessorState::setState (juce::ValueTree state, juce::ValueTree copy, std::unordered_set<const void*>* names)
{
    const OwnerStep step (*this);
    replaceStateTree (state, copy, names);
    // Not redundant: the index may be unchanged, but the values behind it come from the new tree,
    // so the program has to be selected again. This must follow the replacement.
    setCurrentProgramIndex (getCurrentProgramIndex());

    // Instance values belong to the state and not to a program, so selecting a program does not
    // load them.
    for (int j = 0; j < getNumInstanceParameters(); ++j)
        if (auto* parameter = getParameterObject (getNumProgramParameters() + j))
            parameter->setValue (getStoredInstanceParameterValue (j));

    notifyStateChanged();
}

void PluginProcessorState::removeProgramTree (int index, int next)
{
    // With two programs one may go; with one left the request is ignored.
    if (getNumPrograms() < 2)
        return;

    PluginState::removeProgramTree (index, next);
}

void PluginProcessorState::setCurrentProgramIndexInternal (int index, bool notify)
{
    const OwnerStep step (*this);
    PluginState::setCurrentProgramIndexInternal (index, notify);

    // Reads by the index passed in, so the values pushed are those of the program just recorded.
    for (int k = 0; k < getNumProgramParameters(); ++k)
        if (auto* parameter = getParameterObject (k))
            parameter->setValue (getProgramParameterValue (index, k));

    // From another thread the index and values are handled at once, but the manager hears of the
    // selection only when its queue runs the call.
    if (queue.isAssociatedWithCurrentThread())
        programChangeManager.setCurrentProgramInternal (index);
    else
        queue.call (&ProgramChangeManager::setCurrentProgramInternal, &programChangeManager, index);
}

void PluginProcessorState::currentProgramChanged (int program)
{
    if (queue.isAssociatedWithCurrentThread())
        currentProgramChangedInternal (program);
    else
        queue.call (&PluginProcessorState::currentProgramChangedInternal, this, program);
}

void PluginProcessorState::currentProgramChangedInternal (int program)
{
    if (getCurrentProgramIndex() == program)
        return;

    // An announcement overtaken by a direct selection or a new target run in the same
    // drain would record one program while another one's values are loaded.
    if (! programChangeManager.isSwitchingTo (program))
        return;

    // Calls the base version on purpose: the override would push all values at once and tell the
    // manager again, cutting across the fade that is loading them.
    PluginState::setCurrentProgramIndexInternal (program, true);
}

void PluginProcessorState::setStateInformation (const void* data, int sizeInBytes)
{
    // The size must be known to be positive before the cast below, where -1 would turn into a huge
    // size_t.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = readTreeChecked (data, (size_t) sizeInBytes);

    // Checked before setState, which replaces the whole tree, so unreadable data leaves the
    // current state in place.
    if (isValidStateTree (tree))
        setState (tree);
}
}
