#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace Halvorn
{
/** The file browser shown inside the in-window file chooser: a roots and path box, a
    go-up button, the scrolling file list and a name box. It uses the flag values of
    juce::FileBrowserComponent, scans folders on its own "Juce FileBrowser" thread and
    filters through itself, so the filter it is given must be safe to call from that
    thread and live until the browser goes or has taken another filter. */
class CustomFileBrowser : public juce::Component,
                          private juce::FileBrowserListener,
                          private juce::TextEditor::Listener,
                          private juce::Button::Listener,
                          private juce::ComboBox::Listener,
                          private juce::FileFilter
{
public:
    /** Flag combination for loading and importing: open mode, files selectable, name box read-only. */
    static constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::filenameBoxIsReadOnly;
    /** Flag combination for exports: save mode, files selectable. */
    static constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    /** The filter and preview arguments are not used; the filter comes with setFileFilter. */
    CustomFileBrowser (int flags, const juce::File& initialFileOrDirectory, const juce::FileFilter* = nullptr, juce::FilePreviewComponent* = nullptr);
    /** Stops the scanning thread (waiting for it) before anything it could call goes. */
    ~CustomFileBrowser() override;

    /** Stores the filter (not owned) and rescans when it is a different one. Once this
        returns, the scan no longer calls the previous filter: it may be deleted. */
    void setFileFilter (const juce::FileFilter* newFilter);
    const juce::FileFilter* getFileFilter() const noexcept
    {
        return fileFilter;
    }

    void addListener (juce::FileBrowserListener* listener);
    void removeListener (juce::FileBrowserListener* listener);

    /** Makes the folder the current one and lists it. */
    void setRoot (const juce::File& folder);
    const juce::File& getRoot() const noexcept
    {
        return currentRoot;
    }

    /** The file the user chose: the root's child named by an editable name box, the first
        chosen file of the list otherwise, or the root itself when folders are selectable
        and the name box is empty. */
    juce::File getSelectedFile (int index) const;
    /** Whether the selected file can be acted on in this mode. */
    bool currentFileIsValid() const;

    int getFlags() const noexcept
    {
        return flags;
    }
    bool isSaveMode() const noexcept
    {
        return (flags & juce::FileBrowserComponent::saveMode) != 0;
    }

    /** The files the last selection chose. */
    const juce::Array<juce::File>& getChosenFiles() const noexcept
    {
        return chosenFiles;
    }

    /** "Open", "Save" or "Choose". */
    virtual juce::String getActionVerb() const;

    /** Fills the roots: name and path per entry, an empty name for a separator. */
    virtual void getRoots (juce::StringArray& names, juce::StringArray& paths);

    /** The folders in which mounted volumes appear, each volume a sub-folder named as the
        volume: "/media/<user>", "/run/media/<user>" and "/mnt". */
    static juce::Array<juce::File> getStandardVolumeFolders();
    /** Replaces the folders searched for volumes by browsers made from now on (an empty list
        restores the standard ones), so that tests can stand in for mounted volumes.
        Message thread only. */
    static void setVolumeFolders (const juce::Array<juce::File>& folders);

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The children, for the dialog's look and for tests. */
    juce::FileListComponent& getFileList() noexcept
    {
        return *fileList;
    }
    juce::ComboBox& getPathBox() noexcept
    {
        return pathBox;
    }
    juce::TextEditor& getNameBox() noexcept
    {
        return *nameBox;
    }
    juce::Button& getGoUpButton() noexcept
    {
        return *goUpButton;
    }
    juce::DirectoryContentsList& getDirectoryList() noexcept
    {
        return *directoryList;
    }

    /** The name of the folder-scanning thread. */
    static constexpr const char* scanningThreadName = "Juce FileBrowser";
    /** Priority of the folder-scanning thread: 4 on the old 0..10 scale, just below
        normal, which JUCE 7 calls low. */
    static constexpr juce::Thread::Priority scanningThreadPriority = juce::Thread::Priority::low;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override;
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override;
    bool isFileSuitable (const juce::File&) const override;
    bool isDirectorySuitable (const juce::File&) const override;

    void sendListenerChangeMessage();
    void fillPathBox();
    bool isNameBoxEditable() const;

    std::unique_ptr<juce::DirectoryContentsList> directoryList;
    const juce::FileFilter* fileFilter = nullptr;
    // Held by the scan while it calls the filter, and by setFileFilter while it replaces it.
    mutable std::mutex filterLock;
    int flags;
    juce::File currentRoot;
    juce::Array<juce::File> chosenFiles;
    juce::ListenerList<juce::FileBrowserListener> listeners;
    std::unique_ptr<juce::FileListComponent> fileList;
    juce::ComboBox pathBox{ "path" };
    std::unique_ptr<juce::TextEditor> nameBox;
    juce::Label nameLabel{ "f", TRANS ("File:") };
    std::unique_ptr<juce::Button> goUpButton;
    juce::TimeSliceThread scanningThread{ scanningThreadName };
    juce::StringArray rootNames, rootPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomFileBrowser)
};
}
