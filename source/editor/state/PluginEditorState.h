#pragma once

#include "core/state/PluginState.h"

namespace Halvorn
{
/** The editor's own copy of the plug-in state, bound to the "GuiCallQueue" queue.

    It follows the processor-side state: as that state's listener it applies every change
    to itself, as listener of the parameters it records their values, and its own MIDI
    controller map is fed by the editor. Every tree it takes in is deep-copied on arrival,
    so no node is ever shared with the processor's tree, which the audio thread edits.
    Nothing done to the copy is ever sent back to the processor. It keeps a single tree,
    which its listeners on the message thread read as it is. */
class PluginEditorState : public PluginState,
                          public PluginState::Listener
{
public:
    /** Builds the copy on guiQueue from a consistent copy of processorState's tree (taken
        while the audio thread may go on editing it), registering it on processorState at the
        moment that copy stands for; the copy then arrives as its first stateChanged too. The
        current program's controller map starts empty. Only the message thread uses the copy. */
    PluginEditorState (PluginState& processorState, vf::CallQueue& guiQueue);

    /** Leaves processorState's listeners. */
    ~PluginEditorState() override;

    /** Makes a deep copy of state the whole tree (unless it is the tree the copy already
        holds), selects its current program and tells the listeners. */
    void stateChanged (juce::ValueTree state) override;
    /** Replaces program index by a deep copy of program and tells the listeners. */
    void programChanged (int index, juce::ValueTree program) override;
    /** Selects program and tells the listeners. */
    void currentProgramChanged (int program) override;
    /** Sets the metadata text and tells the listeners. */
    void programMetadataChanged (int program, juce::String key, juce::String value) override;

private:
    PluginState& processorState;

    JUCE_DECLARE_NON_COPYABLE (PluginEditorState)
};

}
