#pragma once

#include "core/parameters/Parameter.h"
#include "core/state/PluginState.h"
#include "core/presets/PresetProvider.h"
#include "engine/parameters/ProgramChangeListener.h"
#include "core/state/ProgramChangeManager.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** The processor-side plug-in state, bound to the "Audio" queue: the state tree with the
    parameter objects and the program-change fade.

    A program selected directly (a restored state, a replaced bank, an addition or removal
    that moves the current index) pushes all its values into the parameter objects at once;
    a program reached through the fade is recorded when the manager announces it and
    loaded by the manager. The bank never becomes empty through removal. The tree is
    guarded as PluginState describes, so the host's thread may take copies or restore a
    state while the audio thread edits it. */
class PluginProcessorState : public PluginState,
                             public ProgramChangeListener
{
public:
    /** Builds the state from the provider's factory presets on queue: one parameter object
        per parameter (program parameters start from factory preset 0, the instance
        parameter from its default), each with this state as first listener. */
    PluginProcessorState (const PresetProvider& provider, vf::CallQueue& queue);

    ~PluginProcessorState() override;

    /** Replaces the state tree by the given one at once, on the calling thread, so that a
        chunk taken right after reports it; its current program and instance values reach
        the parameter objects on the "Audio" queue, without a fade. */
    void setState (juce::ValueTree state) override;

    /** Like setState (state), with copy, a tree equal to state that nobody else holds,
        built beforehand, kept as the state's second copy instead of a deep copy made here;
        names, when given, are the names state uses (namesUsedBy), taken over by the owner. */
    void setState (juce::ValueTree state, juce::ValueTree copy, std::unordered_set<const void*>* names = nullptr);

    /** Like PluginState's, but never removes the last program. */
    void removeProgramTree (int index, int next) override;

    /** Always true. */
    bool invariant() const override;

    /** Selects a program at once: records it, pushes all its values into the parameter
        objects (0 where the program has no value) and tells the manager, ending any switch
        to another program. */
    void setCurrentProgramIndexInternal (int index, bool notify) override;

    /** The manager's announcement: hops to the "Audio" queue. */
    void currentProgramChanged (int program) override;

    /** Records the announced program unless it is current already or no longer the one
        the manager is switching to (a selection made meanwhile wins). */
    void currentProgramChangedInternal (int program);

    /** Reads a binary state tree through the checked reader and applies it with setState
        when it is a valid state; anything else changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes);

    /** Creates a parameter object, keeps it and registers this state as its listener. */
    void addParameterObject (juce::String tag, int index, float value);

    /** The parameter object with this index, or nullptr outside 0..121. */
    Parameter* getParameterObject (int index) const;

    /** The program-change manager. */
    ProgramChangeManager& getProgramChangeManager() noexcept
    {
        return programChangeManager;
    }

    /** A new "preset" tree holding the metadata and the program parameter values of one
        preset, with an empty MIDI map. */
    static juce::ValueTree createPreset (const PresetProvider::Preset& preset);

    /** A new "state" tree: every preset of the provider as the bank, program 0 current,
        and the provider's instance parameter values. */
    static juce::ValueTree createState (const PresetProvider& provider);

private:
    juce::OwnedArray<Parameter> parameterObjects;
    ProgramChangeManager programChangeManager;

    JUCE_DECLARE_NON_COPYABLE (PluginProcessorState)
};

}
