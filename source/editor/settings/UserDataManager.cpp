/*
 * Keeps the editor's settings in one juce::ValueTree that load() fills from disk, the folder
 * accessors read and change, and save() writes back. A dirty flag links the two ends: a changed
 * folder sets it, and save() does nothing without it. load() comes first, because it supplies both
 * the tree and the path that save() needs.
 */
#include "editor/settings/UserDataManager.h"

#include "core/state/PluginState.h"
#include "core/state/TreeReader.h"

namespace Halvorn
{
namespace
{
const juce::Identifier editorType{ "editor" };
const juce::Identifier currentDirectoryProperty{ "currentDirectory" };

/** The tree stored in file, or an invalid tree for a missing, oversized or malformed file.
    Whatever root type the file holds is accepted. */
juce::ValueTree readSettingsFile (const juce::File& file)
{
    // The size is checked before the content is loaded, so an oversized file is never read into
    // memory. A folder of that name fails existsAsFile() and also counts as no settings.
    if (! file.existsAsFile() || file.getSize() > maxStoredTreeFileBytes)
        return {};

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return {};

    return readTreeChecked (content.getData(), content.getSize());
}
}

void UserDataManager::load (const juce::String& userDataFolder)
{
    juce::ValueTree stored;

    if (userDataFolder.isNotEmpty())
    {
        // Plain concatenation, hence the separator required at the end of userDataFolder:
        // "/home/x/" gives "/home/x/editor.data", while "/home/x" would give "/home/xeditor.data".
        path = userDataFolder + fileName + fileExtension;
        stored = readSettingsFile (juce::File (path));
    }

    // Either branch leaves a valid tree, which is what isLoaded() tests, so even a failed read
    // counts as loaded.
    tree = stored.isValid() ? stored : juce::ValueTree (editorType);

    // A fresh tree has no folder, so it also takes this branch. Setting the home folder marks the
    // settings dirty, and the next save() then creates the file.
    if (! getCurrentDirectory().exists())
        setCurrentDirectory (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

bool UserDataManager::save()
{
    if (! dirty)
        return true;

    dirty = false;

    // With no tree or no path no write is due, so this reports success; the dirty flag is already
    // cleared by then.
    if (! tree.isValid() || path.isEmpty())
        return true;

    return PluginState::write (tree, juce::File (path));
}

juce::File UserDataManager::getCurrentDirectory() const
{
    const auto text = tree[currentDirectoryProperty].toString();

    // juce::File wants an absolute path; anything else names no folder.
    if (! juce::File::isAbsolutePath (text))
        return {};

    return juce::File (text);
}

void UserDataManager::setCurrentDirectory (const juce::File& folder)
{
    const auto newPath = folder.getFullPathName();

    if (tree.isValid())
    {
        // A missing property reads as an empty string, so passing an empty juce::File to a fresh
        // tree changes nothing either.
        if (tree[currentDirectoryProperty].toString() == newPath)
            return;

        tree.setProperty (currentDirectoryProperty, newPath, nullptr);
    }

    dirty = true;
}

}
