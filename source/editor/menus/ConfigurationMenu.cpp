/*
 * Builds the configuration menu and carries out the item chosen from it. The ids set in build()
 * come back through act(), which opens a file dialog, asks for confirmation, writes the default
 * bank or sends values to the processor. Nothing here waits for an answer: dialogs and questions
 * receive an action or callback object that does the work later. Both bank replacements build a
 * complete new state and pass it on through replaceWholeState().
 */
#include "editor/menus/ConfigurationMenu.h"

#include "browser/files/CustomFileBrowser.h"
#include "browser/files/PresetFileActions.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/SettingsFolder.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "editor/window/VelmoraAudioProcessorEditor.h"

namespace Halvorn
{
namespace ConfigurationMenu
{
namespace
{
const char* const presetFilesDescription = "Preset files";
const char* const defaultBankName = "Velmora Presets";
const char* const bankExtension = ".vmbank";

// Loading and importing differ only in the flag, which sets the title, the file filter and the
// mode of LoadPresets. Loading offers *.vmbank and *.fxb; importing also offers *.vmpreset and
// *.fxp.
void showLoadDialog (VelmoraAudioProcessorEditor& editor, bool importing)
{
    const juce::String title = juce::String ("Please select the file to ") + (importing ? "import" : "load");
    auto browser = std::make_unique<CustomFileBrowser> (CustomFileBrowser::openFlags, VelmoraAudioProcessorEditor::getCurrentDirectorySetting());
    auto filter = std::make_unique<juce::WildcardFileFilter> (importing ? "*.vmbank;*.vmpreset;*.fxb;*.fxp" : "*.vmbank;*.fxb", juce::String(), presetFilesDescription);
    auto action = std::make_unique<LoadPresets> (editor.getPresetFileHost(), importing);
    // release() gives up ownership in the call itself, so the local pointers are null afterwards
    // and delete nothing on return.
    editor.getFileChooser().show (title, browser.release(), filter.release(), action.release());
}

void showExportDialog (VelmoraAudioProcessorEditor& editor)
{
    // Taken now: what changes while the dialog is open is not exported.
    auto bank = editor.getEditorState().getBankTree();

    // The extension is added, not put in place of the text after a dot: "Pad v1.2" keeps
    // its ".2".
    auto name = juce::File::createLegalFileName (bank.getProperty (StateTreeIds::name).toString());

    // A bank without a name would otherwise be suggested as a bare ".vmbank".
    if (name.isEmpty())
        name = defaultBankName;

    // The test ignores case: "Pad v1.2" becomes "Pad v1.2.vmbank", while "Pad.VMBANK" stays as it
    // is.
    if (! name.endsWithIgnoreCase (bankExtension))
        name += bankExtension;

    // The path is joined as text, so the separator is needed to keep the folder's last part and
    // the file name from running together.
    const auto folder = juce::File::addTrailingSeparator (VelmoraAudioProcessorEditor::getCurrentDirectorySetting().getFullPathName());
    const juce::File suggested (folder + name);

    auto browser = std::make_unique<CustomFileBrowser> (CustomFileBrowser::saveFlags, suggested);
    auto filter = std::make_unique<juce::WildcardFileFilter> ("*.vmbank", juce::String(), presetFilesDescription);
    auto action = std::make_unique<SavePresets> (editor.getPresetFileHost(), bank);
    editor.getFileChooser().show ("Please select the file name", browser.release(), filter.release(), action.release());
}

/** The factory bank with its instance parameters, current program 0. */
juce::ValueTree createFactoryState()
{
    return PluginProcessorState::createState (VelmoraPresetProvider());
}

/** The factory state with a bank of one program, "Init". */
juce::ValueTree createInitOnlyState()
{
    auto state = createFactoryState();
    auto presets = state.getChildWithName (StateTreeIds::presets);

    // A ValueTree is a handle to shared data, so removing children here also empties the bank
    // inside state. Counting down keeps the remaining indices valid as children go.
    for (int i = presets.getNumChildren(); --i >= 0;)
        presets.removeChild (i, nullptr);

    // The factory state's current program is 0, which still exists once this one program is added.
    presets.appendChild (PluginProcessorState::createPreset (VelmoraPresetProvider().getDefaultPreset()), nullptr);
    return state;
}

void replaceWholeState (VelmoraAudioProcessorEditor& editor, juce::ValueTree state)
{
    editor.getProcessorServices().setState (state);
    editor.getBusyPhase().enter();
}

/** Replaces the bank once the user has confirmed it with the first button. */
class ConfirmBankReplacement : public AlertPopup::Callback
{
public:
    ConfirmBankReplacement (VelmoraAudioProcessorEditor& editorToUse, int itemId)
        : editor (editorToUse)
        , id (itemId)
    {
    }

    void handle (int tag) override
    {
        // The question lists the confirming button first, so its tag is 0; any other tag leaves
        // the bank untouched.
        if (tag != 0)
            return;

        // The new state is built only after confirmation, so a cancelled question costs nothing.
        replaceWholeState (editor, id == restoreFactoryPresets ? createFactoryState() : createInitOnlyState());
    }

private:
    // A plain reference: the callback must not be run after the editor is gone.
    VelmoraAudioProcessorEditor& editor;
    int id;
};

void askBeforeReplacingBank (VelmoraAudioProcessorEditor& editor, int id)
{
    // Any id other than restoreFactoryPresets counts as removal, here and in the callback, so
    // act() must pass only those two.
    const bool restoring = id == restoreFactoryPresets;
    editor.getAlert().show (restoring ? Texts::restoreTitle : Texts::removeTitle,
                            restoring ? Texts::restoreMessage : Texts::removeMessage,
                            restoring ? Texts::restoreButton : Texts::removeButton,
                            Texts::cancelButton,
                            new ConfirmBankReplacement (editor, id));
}

void storeAsDefault (VelmoraAudioProcessorEditor& editor)
{
    const auto folder = editor.getProcessorServices().getUserDataFolder();

    // An empty folder would leave just a file name, and juce::File needs an absolute path.
    if (folder.isEmpty())
        return;

    const juce::File file (folder + SettingsFolder::kDefaultBankFileName);

    // The old default stays in place unless the new one is complete on disk.
    if (! PluginState::write (editor.getEditorState().getBankTree(), file))
        editor.getAlert().show (PresetFileTexts::saveProblemTitle, Texts::defaultBankProblem, PresetFileTexts::dismiss, {}, nullptr);
}

// Sends the current values unchanged, each in a gesture of its own, for the indices below
// getNumProgramParameters(). An index without a parameter object is skipped.
void sendSnapshot (VelmoraAudioProcessorEditor& editor)
{
    auto& processor = editor.getProcessorServices();

    // The parameters' own values: a control may show a switch as on or off while the
    // parameter holds something in between.
    for (int i = 0; i < editor.getEditorState().getNumProgramParameters(); ++i)
        if (auto* parameter = processor.getParameterObject (i))
            processor.sendValueInGesture (i, parameter->getValue());
}
}

juce::PopupMenu build()
{
    juce::PopupMenu file;
    // The submenu is filled before it is added, because addSubMenu() takes its own copy and later
    // items would not appear in it.
    file.addItem (loadPresets, "Load presets");
    file.addItem (importPresets, "Import presets");
    file.addItem (exportPresets, "Export presets");

    juce::PopupMenu menu;
    menu.addSubMenu ("File", file);
    menu.addItem (restoreFactoryPresets, "Restore factory presets");
    menu.addItem (removeAllPresets, "Remove all presets");
    menu.addSeparator();
    menu.addItem (setAsDefault, "Set as default");
    menu.addSeparator();
    menu.addItem (snapshot, "Snapshot");
    return menu;
}

void act (int id, VelmoraAudioProcessorEditor& editor)
{
    switch (id)
    {
        case loadPresets:
            showLoadDialog (editor, false);
            break;
        case importPresets:
            showLoadDialog (editor, true);
            break;
        case exportPresets:
            showExportDialog (editor);
            break;
        case restoreFactoryPresets:
        case removeAllPresets:
            askBeforeReplacingBank (editor, id);
            break;
        case setAsDefault:
            storeAsDefault (editor);
            break;
        case snapshot:
            sendSnapshot (editor);
            break;
        default:
            break;
    }
}
}

}
