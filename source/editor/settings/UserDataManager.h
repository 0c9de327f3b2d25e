#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** The editor's settings, kept once per process and stored in the file "editor.data" in
    the plug-in's settings folder: one tree "editor" whose property "currentDirectory" is
    the folder the file dialogs start in.

    Everything here runs on the message thread. The file is read once, by the first editor
    of the process, and written, as a whole, by an editor that closes after the setting
    changed. Failures are silent: a bad file gives the default settings, a failed write
    leaves the old file as it was. */
class UserDataManager
{
public:
    /** Name and extension of the settings file inside the settings folder. */
    static constexpr const char* fileName = "editor";
    static constexpr const char* fileExtension = ".data";

    UserDataManager() = default;

    /** Releases the settings without writing them. */
    ~UserDataManager() = default;

    /** True once load() has run. */
    bool isLoaded() const
    {
        return tree.isValid();
    }

    /** Reads the settings file of userDataFolder (the settings folder's path ending with a
        separator; empty when there is none, and then nothing is read and nothing will be
        written). A missing or unusable file gives an empty "editor" tree. A current
        folder that no longer exists is replaced by the user's home folder. */
    void load (const juce::String& userDataFolder);

    /** Writes the settings file when the settings changed since they were read or last
        written; afterwards they count as unchanged even when the write failed. Returns
        false when a write was due and failed. */
    bool save();

    /** The folder named by "currentDirectory"; the empty file when there is none. */
    juce::File getCurrentDirectory() const;

    /** Records folder's full path as "currentDirectory"; the same path changes nothing. */
    void setCurrentDirectory (const juce::File& folder);

    /** The settings tree (invalid before load()). */
    const juce::ValueTree& getTree() const noexcept
    {
        return tree;
    }

    /** True when the settings changed since they were read or last written. */
    bool isDirty() const noexcept
    {
        return dirty;
    }

    /** Full path of the settings file; empty when there is no settings folder. */
    const juce::String& getPath() const noexcept
    {
        return path;
    }

private:
    juce::ValueTree tree;
    bool dirty = false;
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE (UserDataManager)
};

}
