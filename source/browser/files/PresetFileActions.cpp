/*
 * Carries a file chosen in the dialog to the plug-in, and a state tree back to disk. Loading reads
 * and checks the file, then follows its road: a program goes straight to the host, while a bank
 * passes through loadCheckedBank(), for some legacy banks only after a question about undesigned
 * programs. Saving settles the final file name, asks before replacing an existing file and queues
 * the write on the worker. Questions are answered by callback objects that hold their own tree
 * handles and reach the plug-in only through PresetFileHost.
 */
#include "browser/files/PresetFileActions.h"

#include "browser/files/PresetFileReader.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"

namespace Halvorn
{
namespace
{
// The empty second button text and the null callback make this a plain notice: nothing happens in
// this code when it is dismissed.
void showLoadProblem (PresetFileHost& host, const char* message)
{
    host.getAlert().show (PresetFileTexts::loadProblemTitle, message, PresetFileTexts::dismiss, {}, nullptr);
}

// Cuts the full path at its last separator, so "/home/me/Lead.vmbank" gives "/home/me".
juce::String folderOf (const juce::File& file)
{
    auto path = file.getFullPathName();
    return path.substring (0, path.lastIndexOfChar (juce::File::getSeparatorChar()));
}

/** The bank roads' end: the bank is checked once more, named after its file, and the
    editor waits in its busy state until the processor has taken it. */
void loadCheckedBank (PresetFileHost& host, juce::ValueTree bank, bool importing, const juce::String& name)
{
    // This comes before enterBusyState(), so a refused bank never leaves the editor waiting for a
    // state change that no load will cause.
    if (! isLoadableBankTree (bank))
    {
        showLoadProblem (host, PresetFileTexts::unusableFileMessage);
        return;
    }

    // A ValueTree is a shared handle, so the name is also set on the tree the caller holds. A file
    // "Leads.fxb" gives the name "Leads"; the null argument means no undo step is recorded.
    bank.setProperty (StateTreeIds::name, name, nullptr);
    // Entered before the bank is posted, because the state change that ends the busy state follows
    // that load.
    host.enterBusyState();
    host.loadBank (bank, importing);
}

// With 128 programs of which 20 are designed, the text reports 108 empty ones.
juce::String askToLoadAll (int total, int designed, bool importing)
{
    auto empty = total - designed;
    return "The bank contains " + juce::String (total) + " presets. Only " + juce::String (designed) + " of the presets look designed and interesting, while " + juce::String (empty) + " of the presets provide merely the sound of the empty Velmora default preset.\n\nDo you want to " + (importing ? "import" : "load") + " all " + juce::String (total) + " presets? or only the " + juce::String (designed) + " designed presets?";
}

/** Asks before an export replaces an existing file; "Replace" queues the write. */
class ReplaceFile : public AlertPopup::Callback
{
public:
    ReplaceFile (PresetFileHost& hostToUse, juce::ValueTree treeToWrite, juce::File target)
        : host (hostToUse)
        , tree (std::move (treeToWrite))
        , file (std::move (target))
    {
    }

    void handle (int tag) override
    {
        if (tag == 0)
            SavePresets::queueWrite (host.getWorkerQueue(), tree, file, host.getAlert());
    }

private:
    PresetFileHost& host;
    juce::ValueTree tree;
    juce::File file;
};
}

LoadPresets::LoadPresets (PresetFileHost& hostToUse, bool isImport)
    : host (hostToUse)
    , importing (isImport)
{
}

void LoadPresets::handle (CustomFileBrowser& browser)
{
    load (browser.getSelectedFile (0));
}

void LoadPresets::load (const juce::File& file)
{
    // exists() is also true for a folder; that is turned down later by readPresetFile() and
    // reported as unusable rather than missing.
    if (file.getFullPathName().isEmpty() || ! file.exists())
    {
        showLoadProblem (host, PresetFileTexts::missingFileMessage);
        return;
    }

    // Stored before reading, so the next dialog starts in this folder even if the file proves
    // unusable.
    host.setCurrentDirectorySetting (folderOf (file));

    PresetFileContent content;

    try
    {
        content = readPresetFile (file);
    }
    catch (...)
    {
        // An allocation failure or anything else thrown while reading: nothing has been
        // posted yet, so the user only needs to hear that the file could not be used.
        content.tree = {};
    }

    // An invalid tree is the one sign of failure, whether the file was too large, malformed or
    // threw while being read.
    if (! content.tree.isValid())
    {
        showLoadProblem (host, PresetFileTexts::unusableFileMessage);
        return;
    }

    auto name = file.getFileNameWithoutExtension();

    switch (content.road)
    {
        case PresetFileRoad::program:
            // A program is appended in either mode, so the importing flag plays no part on this
            // road.
            host.appendAndSelectProgram (content.tree);
            break;

        case PresetFileRoad::bank:
            loadCheckedBank (host, content.tree, importing, name);
            break;

        case PresetFileRoad::vstBank:
        {
            auto total = content.tree.getNumChildren();
            auto designed = (int) content.designed.size();

            // The question is asked only if at least one program is undesigned. The total cannot
            // be 0 here, because an empty bank has already been refused as unloadable.
            if (total == designed)
            {
                loadCheckedBank (host, content.tree, importing, name);
                break;
            }

            // The callback gets its own tree handle, indices and name, so answering needs nothing
            // from this LoadPresets object.
            host.getAlert().show (importing ? "Import all presets?" : "Load all presets?", askToLoadAll (total, designed, importing), "Designed", "All",
                                  new FilterAndLoadPresets (host, content.tree, content.designed, importing, name));
            break;
        }
    }
}

FilterAndLoadPresets::FilterAndLoadPresets (PresetFileHost& hostToUse, juce::ValueTree bankToLoad, std::vector<int> designedPrograms, bool isImport, juce::String name)
    : host (hostToUse)
    , bank (std::move (bankToLoad))
    , designed (std::move (designedPrograms))
    , importing (isImport)
    , bankName (std::move (name))
{
}

void FilterAndLoadPresets::handle (int tag)
{
    // With designed = {0, 3} and a bank of eight, tag 0 yields a new bank of two copied programs;
    // any other tag passes on the original tree.
    auto tree = tag == 0 ? selectPrograms (bank, designed) : bank;

    // "Designed" in a bank of nothing but empty programs loads nothing.
    if (tree.getNumChildren() == 0)
        return;

    loadCheckedBank (host, tree, importing, bankName);
}

SavePresets::SavePresets (PresetFileHost& hostToUse, juce::ValueTree treeToWrite)
    : host (hostToUse)
    , tree (std::move (treeToWrite))
{
}

juce::File SavePresets::getTargetFile (const juce::File& chosen, const juce::ValueTree& tree)
{
    // The tree's type decides the extension, not the name typed: a bank saved as "Set.vmpreset"
    // becomes "Set.vmpreset.vmbank", while "Set.VMBANK" is left as it is.
    auto extension = juce::String (tree.hasType (StateTreeIds::presets) ? "vmbank" : "vmpreset");

    if (chosen.getFileName().endsWithIgnoreCase ("." + extension))
        return chosen;

    // Added, not put in place of the text after a dot: "My Bank v1.2" keeps its ".2".
    return chosen.getSiblingFile (chosen.getFileName() + "." + extension);
}

void SavePresets::handle (CustomFileBrowser& browser)
{
    // The extension is settled before the existence check, so the question concerns the file that
    // will really be written: typing "Lead" for a bank asks about "Lead.vmbank".
    auto file = getTargetFile (browser.getSelectedFile (0), tree);
    host.setCurrentDirectorySetting (folderOf (file));

    if (file.exists())
    {
        host.getAlert().show (PresetFileTexts::overwriteTitle, "The file \"" + file.getFileName() + "\" already exists. Do you want to replace it?",
                              "Replace", "Cancel", new ReplaceFile (host, tree, file));
        return;
    }

    queueWrite (host.getWorkerQueue(), tree, file, host.getAlert());
}

void SavePresets::queueWrite (vf::CallQueue& worker, juce::ValueTree tree, juce::File file, AlertPopup& alert)
{
    // The alert may be deleted while the write is queued or running. The pointer then becomes
    // null, and it is looked at only in the message thread callback below.
    juce::Component::SafePointer<AlertPopup> alertPointer (&alert);

    // Copying the tree copies a handle, not its content, so the worker reads the very nodes passed
    // in. They must not be changed until the write is done.
    worker.call ([tree, file, alertPointer]
                 {
                     if (PluginState::write (tree, file))
                         return;

                     juce::MessageManager::callAsync ([alertPointer, file]
                                                      {
                                                          if (auto* shownAlert = alertPointer.getComponent())
                                                              shownAlert->show (PresetFileTexts::saveProblemTitle,
                                                                                "The file \"" + file.getFullPathName() + "\" could not be written. Any file of that name is unchanged.",
                                                                                PresetFileTexts::dismiss, {}, nullptr);
                                                      }); });
}
}
