#pragma once

#include "browser/files/PresetFileActions.h"
#include "editor/services/ProcessorServices.h"

#include <functional>

namespace Halvorn
{
/** What the preset file actions work with in the editor window: the processor's program
    requests, the window's alert and busy state, the remembered folder and the "Worker"
    queue. */
class EditorPresetFileHost : public PresetFileHost
{
public:
    /** Everything referenced outlives the host; enterBusy disables the window and shows its
        busy overlay. */
    EditorPresetFileHost (ProcessorServices& processor, AlertPopup& alert, vf::CallQueue& workerQueue,
                          std::function<void()> enterBusy);

    void appendAndSelectProgram (juce::ValueTree program) override;
    void loadBank (juce::ValueTree bank, bool append) override;
    void enterBusyState() override;
    void setCurrentDirectorySetting (const juce::String& folder) override;
    AlertPopup& getAlert() override;
    vf::CallQueue& getWorkerQueue() override;

private:
    ProcessorServices& processor;
    AlertPopup& alert;
    vf::CallQueue& workerQueue;
    std::function<void()> enterBusy;
};

}
