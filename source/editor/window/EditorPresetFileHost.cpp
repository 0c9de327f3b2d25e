/*
 * Passes each request of the preset file actions on to the part of the window that handles it,
 * holding references and no state of its own.
 */
#include "editor/window/EditorPresetFileHost.h"

#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
EditorPresetFileHost::EditorPresetFileHost (ProcessorServices& processorToUse, BusyPhase& phase, AlertPopup& alertToUse, vf::CallQueue& worker)
    : processor (processorToUse)
    , busyPhase (phase)
    , alert (alertToUse)
    , workerQueue (worker)
{
}

void EditorPresetFileHost::appendAndSelectProgram (juce::ValueTree program)
{
    processor.appendAndSelectProgram (program);
}

void EditorPresetFileHost::loadBank (juce::ValueTree bank, bool append)
{
    processor.loadBank (bank, append);
}

void EditorPresetFileHost::enterBusyState()
{
    busyPhase.enter();
}

void EditorPresetFileHost::setCurrentDirectorySetting (const juce::String& folder)
{
    // Called without an editor object, so the setting is not tied to one window. The text becomes
    // a juce::File here, which expects an absolute path.
    VelmoraAudioProcessorEditor::setCurrentDirectorySetting (juce::File (folder));
}

AlertPopup& EditorPresetFileHost::getAlert()
{
    return alert;
}

vf::CallQueue& EditorPresetFileHost::getWorkerQueue()
{
    return workerQueue;
}

}
