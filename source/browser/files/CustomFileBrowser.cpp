/*
 * Shows a folder as a list with a path box above and a name box below, and reports selection,
 * clicks and folder changes to its listeners. Navigation from the path box, the go-up button, a
 * double click or a typed path goes through setRoot(), which keeps currentRoot, the list, the path
 * box and the button in step. The browser is itself the filter of its directory list, so
 * isFileSuitable() runs on the scanning thread while the rest serves the user interface;
 * filterLock guards the filter between the two. The choice lives in the name box when that is
 * editable, otherwise in chosenFiles.
 */
#include "browser/files/CustomFileBrowser.h"

#include "browser/dialogs/CustomPopup.h"

namespace Halvorn
{
namespace
{
// How long the destructor waits for a scan in progress to finish.
constexpr int scanningThreadStopTimeoutMs = 10000;

// Layout: the path box row and the name box row are 24 pixels high, with 10 pixels
// between them and the list; the go-up button is 50 wide, 6 from the path box; the
// name label is 40 wide.
constexpr int rowHeight = 24;
constexpr int rowGap = 10;
constexpr int goUpButtonWidth = 50;
constexpr int goUpButtonGap = 6;
constexpr int nameLabelWidth = 40;
constexpr int listOutlineThickness = 1;

// A default juce::File has an empty path. Showing the separator instead keeps setRoot() from
// matching the empty entry that stands for a separator in rootPaths.
juce::String pathOrSeparator (const juce::File& folder)
{
    auto path = folder.getFullPathName();
    return path.isEmpty() ? juce::String (juce::File::getSeparatorString()) : path;
}

juce::File parentByPath (const juce::File& file)
{
    return file.getParentDirectory();
}

// With multiple selection the box shows several names joined by commas, which getSelectedFile()
// could not read back as one file, so it is read-only then too.
bool isNameBoxReadOnly (int browserFlags)
{
    return (browserFlags & (juce::FileBrowserComponent::filenameBoxIsReadOnly | juce::FileBrowserComponent::canSelectMultipleItems)) != 0;
}

// Set by tests only; empty means the standard folders.
juce::Array<juce::File>& volumeFoldersInUse()
{
    static juce::Array<juce::File> folders;
    return folders;
}
}

CustomFileBrowser::CustomFileBrowser (int browserFlags, const juce::File& initialFileOrDirectory, const juce::FileFilter*, juce::FilePreviewComponent*)
    : juce::FileFilter ({})
    , flags (browserFlags)
{
    juce::String filename;

    if (initialFileOrDirectory == juce::File())
    {
        currentRoot = juce::File::getCurrentWorkingDirectory();
    }
    else if (initialFileOrDirectory.isDirectory())
    {
        currentRoot = initialFileOrDirectory;
    }
    else
    {
        // The file need not exist, so a suggested name for saving works: "/a/b.txt" gives the root
        // "/a" and the name "b.txt".
        chosenFiles.add (initialFileOrDirectory);
        currentRoot = parentByPath (initialFileOrDirectory);
        filename = initialFileOrDirectory.getFileName();
    }

    // The list keeps a pointer to this browser as its filter and a reference to the thread, so
    // both must outlive it.
    directoryList = std::make_unique<juce::DirectoryContentsList> (static_cast<const juce::FileFilter*> (this), scanningThread);

    fileList = std::make_unique<juce::FileListComponent> (*directoryList);
    fileList->setOutlineThickness (listOutlineThickness);
    fileList->setMultipleSelectionEnabled ((flags & juce::FileBrowserComponent::canSelectMultipleItems) != 0);
    addAndMakeVisible (*fileList);
    fileList->addListener (this);

    addAndMakeVisible (pathBox);
    pathBox.setEditableText (false);
    fillPathBox();
    pathBox.addListener (this);

    nameBox = createTextEditor ({}, 0);
    addAndMakeVisible (*nameBox);
    nameBox->setMultiLine (false);
    nameBox->setSelectAllWhenFocused (true);
    nameBox->setText (filename, false);
    nameBox->addListener (this);
    nameBox->setReadOnly (isNameBoxReadOnly (flags));
    nameBox->setOpaque (false);

    addAndMakeVisible (nameLabel);

    // The look and feel hands over a new button that the caller owns. It must exist before
    // setRoot(), which enables or disables it.
    goUpButton.reset (getLookAndFeel().createFileBrowserGoUpButton());
    addAndMakeVisible (*goUpButton);
    goUpButton->addListener (this);
    goUpButton->setTooltip (TRANS ("Go up to parent directory"));

    // With currentRoot emptied, setRoot() sees a change even for the first folder and adds it to
    // the path box when it is not listed there.
    auto root = currentRoot;
    currentRoot = juce::File();
    setRoot (root);

    // Started last, so the scan makes its first call into the filter only when everything above is
    // set up.
    scanningThread.startThread (scanningThreadPriority);
}

CustomFileBrowser::~CustomFileBrowser()
{
    // The list and the scan call back into this browser as their filter: both go, and
    // the thread has stopped, before any other member is released.
    fileList.reset();
    // The list component refers to directoryList, so it has to be gone before this.
    directoryList.reset();
    scanningThread.stopThread (scanningThreadStopTimeoutMs);
}

// The filter is not owned and must stay alive until it is replaced or the browser is gone.
// selectionChanged() reads the pointer without the lock, so filters have to be changed on the
// message thread.
void CustomFileBrowser::setFileFilter (const juce::FileFilter* newFilter)
{
    if (fileFilter == newFilter)
        return;

    {
        // Waits for a call of the scan into the old filter to end.
        const std::lock_guard<std::mutex> lock (filterLock);
        fileFilter = newFilter;
    }

    // Must run outside the lock: refresh() waits for a scan step in progress, and that step may
    // itself be waiting for filterLock.
    directoryList->refresh();
}

void CustomFileBrowser::addListener (juce::FileBrowserListener* listener)
{
    listeners.add (listener);
}

void CustomFileBrowser::removeListener (juce::FileBrowserListener* listener)
{
    listeners.remove (listener);
}

void CustomFileBrowser::fillPathBox()
{
    rootNames.clear();
    rootPaths.clear();
    getRoots (rootNames, rootPaths);

    pathBox.clear (juce::dontSendNotification);

    // An item's id is its index in rootNames plus 1, because a combo box reserves id 0 for
    // "nothing selected". Separators use up an index as well, so comboBoxChanged() can subtract 1
    // and look the path up directly.
    for (int i = 0; i < rootNames.size(); ++i)
    {
        if (rootNames[i].isEmpty())
            pathBox.addSeparator();
        else
            pathBox.addItem (rootNames[i], i + 1);
    }

    pathBox.addSeparator();
}

// Listeners are told only when the path differs, ignoring case, and only after the list, path box
// and button show the new folder.
void CustomFileBrowser::setRoot (const juce::File& folder)
{
    bool rootChanged = false;

    if (! currentRoot.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
    {
        fileList->scrollToTop();
        auto path = pathOrSeparator (folder);
        bool known = rootPaths.contains (path, true);

        for (int i = pathBox.getNumItems(); --i >= 0 && ! known;)
            known = pathBox.getItemText (i).equalsIgnoreCase (path);

        // The added id must lie beyond the roots. With five root entries, one of them a separator,
        // getNumItems() is 4 and the id is 6; comboBoxChanged() gets index 5, finds no root there
        // and uses the item's text. Adding only 1 would repeat the id of the last root.
        if (! known)
            pathBox.addItem (path, pathBox.getNumItems() + 2);

        rootChanged = true;
    }

    currentRoot = folder;
    directoryList->setDirectory (folder, true, true);

    // Without a notification, as comboBoxChanged() would otherwise call setRoot() again.
    pathBox.setText (pathOrSeparator (currentRoot), juce::dontSendNotification);

    // The file system's root is its own parent, so the button is disabled there.
    auto parent = currentRoot.getParentDirectory();
    goUpButton->setEnabled (parent.isDirectory() && parent != currentRoot);

    if (rootChanged)
    {
        // A listener may delete this browser; the checker then ends the round before the next
        // listener is called.
        juce::Component::BailOutChecker checker (this);
        listeners.callChecked (checker, [this] (juce::FileBrowserListener& l)
                               { l.browserRootChanged (currentRoot); });
    }
}

bool CustomFileBrowser::isNameBoxEditable() const
{
    // Read from the browser's flags, not from the text field, which reports itself read-only
    // while it is disabled: a browser disabled as a whole, in a dialog that has just been
    // answered, still names the file that was typed.
    return ! isNameBoxReadOnly (flags);
}

// The index is ignored, so with several files chosen this gives the first. In an editable box the
// text is taken relative to currentRoot, an absolute path stands for itself, and an empty text
// gives the folder itself.
juce::File CustomFileBrowser::getSelectedFile (int) const
{
    if ((flags & juce::FileBrowserComponent::canSelectDirectories) != 0 && nameBox->getText().isEmpty())
        return currentRoot;

    if (isNameBoxEditable())
        return currentRoot.getChildFile (nameBox->getText());

    return chosenFiles.isEmpty() ? juce::File() : chosenFiles.getFirst();
}

bool CustomFileBrowser::currentFileIsValid() const
{
    auto file = getSelectedFile (0);

    // A file to be saved need not exist yet, but a folder is accepted only when folders may be
    // chosen. An empty name gives currentRoot and is therefore refused in a browser for files
    // only.
    if (isSaveMode())
        return (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 || ! file.isDirectory();

    return file.exists();
}

juce::String CustomFileBrowser::getActionVerb() const
{
    if (isSaveMode())
        return (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? TRANS ("Choose") : TRANS ("Save");

    return TRANS ("Open");
}

// Fills two parallel arrays: every name has its path at the same index, and the empty pair marks a
// separator. fillPathBox() and comboBoxChanged() rely on that match.
void CustomFileBrowser::getRoots (juce::StringArray& names, juce::StringArray& paths)
{
    // The user's usual folders where they exist, then the file system's root.
    auto addFolder = [&] (const juce::String& name, const juce::File& folder)
    {
        if (folder.isDirectory())
        {
            names.add (name);
            paths.add (folder.getFullPathName());
        }
    };

    addFolder ("Home folder", juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    addFolder ("Documents", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    addFolder ("Desktop", juce::File::getSpecialLocation (juce::File::userDesktopDirectory));

    names.add ({});
    paths.add ({});

    names.add (juce::File::getSeparatorString());
    paths.add (juce::File::getSeparatorString());

    // Each mounted volume is a folder named as the volume; hidden folders are left out.
    const auto volumeFolders = volumeFoldersInUse().isEmpty() ? getStandardVolumeFolders() : volumeFoldersInUse();

    for (const auto& volumeFolder : volumeFolders)
    {
        // A folder that does not exist yields no children, so it needs no check. The order of the
        // result is not defined, hence the sort.
        auto volumes = volumeFolder.findChildFiles (juce::File::findDirectories, false);
        volumes.sort();

        for (const auto& volume : volumes)
        {
            if (volume.getFileName().startsWithChar ('.'))
                continue;

            names.add (volume.getFileName());
            paths.add (volume.getFullPathName());
        }
    }
}

juce::Array<juce::File> CustomFileBrowser::getStandardVolumeFolders()
{
    juce::Array<juce::File> folders;
    const auto user = juce::SystemStats::getLogonName();

    // An empty name would give "/media" itself, whose subfolders would then be listed as volumes;
    // a name with a slash would point to a deeper folder.
    if (user.isNotEmpty() && ! user.containsChar ('/'))
    {
        folders.add (juce::File ("/media").getChildFile (user));
        folders.add (juce::File ("/run/media").getChildFile (user));
    }

    folders.add (juce::File ("/mnt"));
    return folders;
}

// The setting is shared by all browsers and read when getRoots() runs, so a path box already
// filled keeps its entries. An empty array brings the standard folders back.
void CustomFileBrowser::setVolumeFolders (const juce::Array<juce::File>& folders)
{
    volumeFoldersInUse() = folders;
}

void CustomFileBrowser::resized()
{
    auto width = getWidth();
    // Two rows with their gaps take 68 pixels. At a height of 300 the list gets 232, from 34 to
    // 266, and the name row runs from 276 to 300. Below 68 the list height stays at 0 and the name
    // row extends past the bottom edge.
    auto listHeight = juce::jmax (0, getHeight() - 2 * (rowHeight + rowGap));

    pathBox.setBounds (0, 0, width - goUpButtonWidth - goUpButtonGap, rowHeight);
    goUpButton->setBounds (width - goUpButtonWidth, 0, goUpButtonWidth, rowHeight);
    fileList->setBounds (0, rowHeight + rowGap, width, listHeight);

    auto nameRowY = fileList->getBottom() + rowGap;
    nameBox->setBounds (nameLabelWidth, nameRowY, width - nameLabelWidth, rowHeight);
    nameLabel.setBounds (0, nameRowY, nameLabelWidth, rowHeight);
}

// Leaves every key unused, so it travels on to the parent component.
bool CustomFileBrowser::keyPressed (const juce::KeyPress&)
{
    return false;
}

void CustomFileBrowser::sendListenerChangeMessage()
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (juce::FileBrowserListener& l)
                           { l.selectionChanged(); });
}

// Copies the list's selection to chosenFiles and the name box. Only files and folders that the
// flags and the filter allow count, and listeners are told even when none does.
void CustomFileBrowser::selectionChanged()
{
    juce::StringArray names;
    bool resetChosen = true;

    for (int i = 0; i < fileList->getNumSelectedFiles(); ++i)
    {
        auto file = fileList->getSelectedFile (i);
        bool counts = false;

        if (file.isDirectory())
            counts = (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 && (fileFilter == nullptr || fileFilter->isDirectorySuitable (file));
        else
            counts = (flags & juce::FileBrowserComponent::canSelectFiles) != 0 && file.exists() && (fileFilter == nullptr || fileFilter->isFileSuitable (file));

        if (counts)
        {
            // The old choice is cleared at the first entry that counts. Clicking a folder in a
            // browser for files only thus keeps the file chosen before, and its name.
            if (resetChosen)
            {
                chosenFiles.clear();
                resetChosen = false;
            }

            chosenFiles.add (file);
            names.add (file.getRelativePathFrom (currentRoot));
        }
    }

    // Set without a change message, so listeners hear of the selection once, through the call
    // below.
    if (names.size() > 0)
        nameBox->setText (names.joinIntoString (", "), false);

    sendListenerChangeMessage();
}

void CustomFileBrowser::fileClicked (const juce::File& file, const juce::MouseEvent& event)
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l)
                           { l.fileClicked (file, event); });
}

void CustomFileBrowser::fileDoubleClicked (const juce::File& file)
{
    if (file.isDirectory())
    {
        setRoot (file);

        // With an empty name getSelectedFile() returns currentRoot, so the folder just opened
        // becomes the choice.
        if ((flags & juce::FileBrowserComponent::canSelectDirectories) != 0)
            nameBox->setText ({}, true);

        return;
    }

    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [&] (juce::FileBrowserListener& l)
                           { l.fileDoubleClicked (file); });
}

void CustomFileBrowser::browserRootChanged (const juce::File&) {}

void CustomFileBrowser::textEditorTextChanged (juce::TextEditor&)
{
    sendListenerChangeMessage();
}

void CustomFileBrowser::textEditorReturnKeyPressed (juce::TextEditor&)
{
    auto text = nameBox->getText();

    // A typed path first navigates and confirms nothing. With the root "/x", "sub/a.wav" moves to
    // "/x/sub" and leaves "a.wav" in the box; a second Return then confirms it.
    if (text.containsChar (juce::File::getSeparatorChar()))
    {
        auto file = currentRoot.getChildFile (text);

        if (file.isDirectory())
        {
            setRoot (file);
            chosenFiles.clear();
            nameBox->setText ({}, true);
        }
        else
        {
            setRoot (parentByPath (file));
            chosenFiles.clear();
            chosenFiles.add (file);
            nameBox->setText (file.getFileName(), true);
        }

        return;
    }

    // A plain name acts like a double click: a folder is opened, anything else is reported to the
    // listeners, even if it does not exist.
    fileDoubleClicked (getSelectedFile (0));
}

void CustomFileBrowser::textEditorEscapeKeyPressed (juce::TextEditor&) {}

void CustomFileBrowser::textEditorFocusLost (juce::TextEditor&)
{
    // When opening, the name goes back to what is selected in the list. When saving, that would
    // overwrite the name the user has typed.
    if (! isSaveMode())
        selectionChanged();
}

void CustomFileBrowser::buttonClicked (juce::Button*)
{
    setRoot (parentByPath (currentRoot));
}

void CustomFileBrowser::comboBoxChanged (juce::ComboBox*)
{
    auto text = pathBox.getText().trim().unquoted();

    if (text.isEmpty())
        return;

    auto index = pathBox.getSelectedId() - 1;

    // Root items show names such as "Documents" rather than paths, so they must be found by id.
    // The test for an empty path skips the separator's entry.
    if (index >= 0 && index < rootPaths.size() && rootPaths[index].isNotEmpty())
    {
        setRoot (juce::File (rootPaths[index]));
        return;
    }

    // A folder visited earlier may have gone since. The search climbs to the nearest one that
    // exists: if "/a/b/c" and "/a/b" are missing, it opens "/a". It ends when a folder is its own
    // parent.
    for (juce::File folder (text);;)
    {
        if (folder.isDirectory())
        {
            setRoot (folder);
            return;
        }

        auto parent = folder.getParentDirectory();

        if (parent == folder)
            return;

        folder = parent;
    }
}

bool CustomFileBrowser::isFileSuitable (const juce::File& file) const
{
    // In a browser for folders only, no files are listed at all.
    if ((flags & juce::FileBrowserComponent::canSelectFiles) == 0)
        return false;

    // Called by the scan: the filter stays the same for the length of the call.
    const std::lock_guard<std::mutex> lock (filterLock);
    return fileFilter == nullptr || fileFilter->isFileSuitable (file);
}

// Every folder is listed so that the user can move through it; whether it may be chosen is decided
// in selectionChanged().
bool CustomFileBrowser::isDirectorySuitable (const juce::File&) const
{
    return true;
}
}
