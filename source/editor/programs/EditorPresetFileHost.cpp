/*
 * Forwards the preset file actions to the objects the editor window supplied at construction,
 * keeping only references and one callback of its own. Program and bank requests go to the
 * processor services, and the folder setting goes through the editor's static function.
 */
#include "editor/programs/EditorPresetFileHost.h"

#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
EditorPresetFileHost::EditorPresetFileHost (ProcessorServices& processorToUse, AlertPopup& alertToShow,
                                            vf::CallQueue& worker, std::function<void()> enterBusyState)
    : processor (processorToUse)
    , alert (alertToShow)
    , workerQueue (worker)
    , enterBusy (std::move (enterBusyState))
{
}

void EditorPresetFileHost::appendAndSelectProgram (juce::ValueTree program)
{
    // A ValueTree is a handle to shared data, so the copy keeps the caller's later edits out of
    // the request.
    processor.appendAndSelectProgram (program.createCopy());
}

void EditorPresetFileHost::loadBank (juce::ValueTree bank, bool append)
{
    processor.loadBank (bank, append);
}

void EditorPresetFileHost::enterBusyState()
{
    // Calling an empty std::function throws, so a host built without a callback skips this step.
    if (enterBusy)
        enterBusy();
}

void EditorPresetFileHost::setCurrentDirectorySetting (const juce::String& folder)
{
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
