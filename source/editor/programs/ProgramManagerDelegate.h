#pragma once

#include "browser/files/FileChooserPopup.h"
#include "browser/files/PresetFileActions.h"
#include "browser/programs/ProgramManager.h"
#include "editor/services/ProcessorServices.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
/** The program browser's listener in the editor: turns each request of the browser into
    requests to the processor, and makes the independent copies the browser keeps in its
    clipboards.

    Programs are read only from the editor's copy of the state. Every tree that goes to the
    processor or back to the browser is a fresh deep copy, so nothing the message thread
    still holds ever becomes part of the processor's state. New and pasted programs travel
    as one append-and-select request whose index is taken on the "Audio" thread, so quick
    requests land in their order and the last one ends up selected. */
class VelmoraAudioProcessorEditor::ProgramManagerDelegate : public ProgramManager::Listener
{
public:
    /** Extension of an exported program. */
    static constexpr const char* programExtension = ".vmpreset";
    /** File name of an export whose program name gives no usable file name. */
    static constexpr const char* untitledName = "Untitled";

    /** All references outlive the delegate. fileHost is what an export's save action works
        with: the "Worker" queue it writes on, the alert it reports to, the remembered folder. */
    ProgramManagerDelegate (ProcessorServices& processor, PluginState& state, FileChooserPopup& fileChooser,
                            PresetFileHost& fileHost);

    /** Switches the processor to program with its click-free fade. */
    void currentProgramChanged (int program) override;
    void stateChanged (juce::ValueTree) override {}
    void programChanged (int, juce::ValueTree) override {}
    /** Hands an edit of the details dialog to the processor. */
    void programMetadataChanged (int program, juce::String key, juce::String value) override;

    void newProgram() override;
    juce::ValueTree copyProgram (int program) override;
    void pasteProgram (juce::ValueTree program) override;
    void removeProgram (int program, int nextProgram) override;
    /** Opens the file chooser in save mode on the suggested file; the save action writes
        the program on the "Worker" thread after asking before it replaces a file. */
    void exportProgram (juce::ValueTree program) override;
    juce::ValueTree copyMidi (int program) override;
    void pasteMidi (int program, juce::ValueTree midi) override;
    void clearMidi (int program) override;

    /** The file an export of a program called programName suggests in folder: the name made
        legal as a file name, "Untitled" when nothing of it is left, and the extension put
        after it unless it already ends in it (so "Pad v1.2" keeps its ".2"). */
    static juce::File suggestedExportFile (const juce::File& folder, const juce::String& programName);

private:
    ProcessorServices& processor;
    PluginState& state;
    FileChooserPopup& fileChooser;
    PresetFileHost& fileHost;

    JUCE_DECLARE_NON_COPYABLE (ProgramManagerDelegate)
};

}
