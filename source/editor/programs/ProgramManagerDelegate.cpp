/*
 * Answers the program browser by reading programs from the state given at construction and sending
 * changes through the processor services. Edits of a program's MIDI data follow one path: copy the
 * whole program, change the copy, then send it back as a replacement. Copies made for the browser
 * are detached from the state, so they stay as they were when the program later changes.
 */
#include "editor/programs/ProgramManagerDelegate.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"

namespace Halvorn
{
using Delegate = VelmoraAudioProcessorEditor::ProgramManagerDelegate;

Delegate::ProgramManagerDelegate (ProcessorServices& processorToUse, PluginState& stateToRead, FileChooserPopup& chooser,
                                  PresetFileHost& host)
    : processor (processorToUse)
    , state (stateToRead)
    , fileChooser (chooser)
    , fileHost (host)
{
}

void Delegate::currentProgramChanged (int program)
{
    processor.setTargetProgram (program);
}

void Delegate::programMetadataChanged (int program, juce::String key, juce::String value)
{
    processor.setProgramMetadata (program, key, value);
}

void Delegate::newProgram()
{
    VelmoraPresetProvider provider;
    processor.appendAndSelectProgram (PluginProcessorState::createPreset (provider.getDefaultPreset()));
}

juce::ValueTree Delegate::copyProgram (int program)
{
    return state.getProgramTree (program).createCopy();
}

void Delegate::pasteProgram (juce::ValueTree program)
{
    if (program.isValid())
        processor.appendAndSelectProgram (program.createCopy());
}

void Delegate::removeProgram (int program, int nextProgram)
{
    processor.removeProgram (program, nextProgram);
}

juce::File Delegate::suggestedExportFile (const juce::File& folder, const juce::String& programName)
{
    // Trimming comes after the illegal characters are removed, because removing them can leave
    // only spaces. "Lead/1" becomes "Lead1" and is offered as "Lead1.vmpreset".
    auto name = juce::File::createLegalFileName (programName).trim();

    if (name.isEmpty())
        name = untitledName;

    if (! name.endsWithIgnoreCase (programExtension))
        name += programExtension;

    return folder.getChildFile (name);
}

void Delegate::exportProgram (juce::ValueTree program)
{
    if (! program.isValid())
        return;

    const auto file = suggestedExportFile (VelmoraAudioProcessorEditor::getCurrentDirectorySetting(),
                                           program[StateTreeIds::name].toString());

    auto browser = std::make_unique<CustomFileBrowser> (CustomFileBrowser::saveFlags, file);
    auto filter = std::make_unique<juce::WildcardFileFilter> (juce::String ("*") + programExtension, juce::String(), "Preset files");
    auto action = std::make_unique<SavePresets> (fileHost, program);

    // release gives up ownership of all three objects at this call; until then the unique_ptrs
    // free them if a later construction throws.
    fileChooser.show ("Please select the file name", browser.release(), filter.release(), action.release());
}

juce::ValueTree Delegate::copyMidi (int program)
{
    return state.getProgramTree (program).getChildWithName (StateTreeIds::midi).createCopy();
}

void Delegate::pasteMidi (int program, juce::ValueTree midi)
{
    // Checked before anything is copied, so a clipboard without a usable MIDI tree leaves the
    // program untouched.
    if (! PluginState::isValidMidiTree (midi))
        return;

    auto copy = state.getProgramTree (program).createCopy();

    // A request with no program would append the half-built tree as a new program.
    if (! copy.isValid())
        return;

    // The old position is kept so the new MIDI tree takes the same place among the children.
    // Without an old one it is -1, which skips the removal and makes addChild append.
    const int position = copy.indexOf (copy.getChildWithName (StateTreeIds::midi));

    if (position >= 0)
        copy.removeChild (position, nullptr);

    copy.addChild (midi.createCopy(), position, nullptr);
    processor.setProgramTree (program, copy);
}

void Delegate::clearMidi (int program)
{
    auto copy = state.getProgramTree (program).createCopy();

    if (! copy.isValid())
        return;

    // This handle shares data with copy, so removing children here edits copy itself. If either
    // child is absent the handle is invalid, has no children and the loop does not run.
    auto controllers = copy.getChildWithName (StateTreeIds::midi).getChildWithName (StateTreeIds::controllers);

    // Counting down keeps the remaining indices right, as each removal shifts only the children
    // after it.
    for (int i = controllers.getNumChildren(); --i >= 0;)
        controllers.removeChild (i, nullptr);

    processor.setProgramTree (program, copy);
}

}
