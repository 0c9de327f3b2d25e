#pragma once

#include "browser/files/PresetFileActions.h"
#include "editor/services/ProcessorServices.h"
#include "editor/window/BusyPhase.h"

namespace Halvorn
{
/** What the preset file actions reach of the window: the processor's program and bank
    requests, the busy phase, the remembered folder, the alert dialog and the "Worker"
    queue. */
class EditorPresetFileHost : public PresetFileHost
{
public:
    /** Everything given outlives the host (all are parts of one window). */
    EditorPresetFileHost (ProcessorServices& processor, BusyPhase& busyPhase, AlertPopup& alert, vf::CallQueue& workerQueue);

    void appendAndSelectProgram (juce::ValueTree program) override;
    void loadBank (juce::ValueTree bank, bool append) override;
    void enterBusyState() override;
    void setCurrentDirectorySetting (const juce::String& folder) override;
    AlertPopup& getAlert() override;
    vf::CallQueue& getWorkerQueue() override;

private:
    ProcessorServices& processor;
    BusyPhase& busyPhase;
    AlertPopup& alert;
    vf::CallQueue& workerQueue;
};

}
