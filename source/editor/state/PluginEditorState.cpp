#include "editor/state/PluginEditorState.h"

namespace Halvorn
{
PluginEditorState::PluginEditorState (PluginState& processorStateToFollow, vf::CallQueue& guiQueue)
    : PluginState (guiQueue, processorStateToFollow.addListenerSharingCopy (this, guiQueue), OwnerThreadOnly{})
    , processorState (processorStateToFollow)
{
}

PluginEditorState::~PluginEditorState()
{
    processorState.removeListener (this);
}

void PluginEditorState::stateChanged (juce::ValueTree state)
{
    // The tree handed in may be one the sender still holds; ours must be our own. The first
    // one, the copy made at registration, already is.
    setState (state == getState() ? state : state.createCopy());
}

void PluginEditorState::programChanged (int index, juce::ValueTree program)
{
    // setProgramTree stores a copy of its own and hands its argument to our listeners, so
    // the argument is copied too: no listener of ours may see the sender's tree.
    setProgramTree (index, program.createCopy());
}

void PluginEditorState::currentProgramChanged (int program)
{
    setCurrentProgramIndex (program);
}

void PluginEditorState::programMetadataChanged (int program, juce::String key, juce::String value)
{
    setProgramMetadata (program, key, value);
}

}
