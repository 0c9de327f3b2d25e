// The in-window file chooser and its file browser, shown under the X server and used
// with real mouse presses.

#include "browser/BrowserTestUtils.h"
#include "browser/XServer.h"

#include "browser/dialogs/AlertPopup.h"
#include "browser/files/FileChooserPopup.h"
#include "browser/look/VelmoraLookAndFeel.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
// Owns one uniquely named folder for the length of a test. The tests declare it before the
// chooser, so the chooser is destroyed first and the folder is still there while a browser shuts
// down.
struct TemporaryFolder
{
    ~TemporaryFolder()
    {
        folder.deleteRecursively();
    }

    // Returns the file so that a test can compare it with what the browser selects. The content is
    // a single character, as the tests look at names only.
    juce::File add (const juce::String& name) const
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText ("x");
        return file;
    }

    /** Files "file0", "file1", ... for a scan that takes a while. */
    void addNumberedFiles (int count) const
    {
        for (int i = 0; i < count; ++i)
            add ("file" + juce::String (i));
    }

    juce::File folder = VelmoraTest::makeUniqueTemporaryFolder ("velmora-file-browser");
};

// Notes the first selected file at each call. The array belongs to the test, because the callback
// is handed to the chooser with new and the test keeps no pointer to it.
struct RecordingCallback : FileChooserPopup::Callback
{
    explicit RecordingCallback (juce::Array<juce::File>& filesToUse)
        : files (filesToUse)
    {
    }

    void handle (CustomFileBrowser& browser) override
    {
        files.add (browser.getSelectedFile (0));
    }

    juce::Array<juce::File>& files;
};

// Joins the names with spaces, so one comparison checks both how often the callback ran and with
// what: no call gives "", a double load would give "Evening.vmbank Evening.vmbank".
juce::String fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (const auto& file : files)
        names.add (file.getFileName());

    return names.joinIntoString (" ");
}

/** A filter that counts its calls and takes its time, so that a scan is still running
    when the browser goes. */
struct SlowFilter : juce::FileFilter
{
    SlowFilter()
        : juce::FileFilter ("slow")
    {
    }

    bool isFileSuitable (const juce::File&) const override
    {
        ++calls;
        // One millisecond for each file makes a scan of 2000 files last at least two seconds, long
        // enough to destroy the browser in the middle of it.
        juce::Thread::sleep (1);
        return true;
    }

    bool isDirectorySuitable (const juce::File&) const override
    {
        return true;
    }

    // Mutable because isFileSuitable() is const, and atomic because the scanning thread counts
    // while the test's thread reads and resets.
    mutable std::atomic<int> calls{ 0 };
};

/** A filter that tells when it is called and destroyed, kept outside it so that it outlives
    the filter. */
struct FilterLog
{
    std::atomic<int> calls{ 0 };
    // Above zero while a thread is inside isFileSuitable(); the filter's destructor reads it to
    // find out whether it came too early.
    std::atomic<int> callsInProgress{ 0 };
    std::atomic<bool> destroyedDuringACall{ false };
    juce::WaitableEvent entered;
    // Constructed with manual reset, so one signal leaves it open: the waiting call goes on and
    // later calls pass without stopping.
    juce::WaitableEvent released{ true };
};

/** Writes to its log; the first call waits inside the filter until the log is released,
    so that a test can act while the scan is surely in the middle of a call. */
struct HoldingFilter : juce::FileFilter
{
    explicit HoldingFilter (FilterLog& logToUse)
        : juce::FileFilter ("holding")
        , log (logToUse)
    {
    }

    ~HoldingFilter() override
    {
        // Runs on whichever thread deletes the filter. A count above zero here means that the scan
        // is still inside this object.
        if (log.callsInProgress > 0)
            log.destroyedDuringACall = true;
    }

    bool isFileSuitable (const juce::File&) const override
    {
        // The count goes up before "entered" is signalled, so a test woken by that signal can rely
        // on the call being counted already.
        ++log.callsInProgress;
        ++log.calls;
        log.entered.signal();
        // The wait is limited to five seconds, so a test that fails before releasing the log does
        // not leave the scan stuck for ever.
        log.released.wait (5000);
        --log.callsInProgress;
        return true;
    }

    bool isDirectorySuitable (const juce::File&) const override
    {
        return true;
    }

    FilterLog& log;
};

// Keeps the message loop running while it waits for the scan. Tests call it before they read the
// list, which may be incomplete until then.
bool finishedScanning (CustomFileBrowser& browser)
{
    return pumpUntil ([&browser]
                      { return ! browser.getDirectoryList().isStillLoading(); });
}

// Gives the names in the order of the directory list, folders included, so an index in the result
// can serve as a row number of the file list.
juce::StringArray listedNames (CustomFileBrowser& browser)
{
    juce::StringArray names;
    auto& list = browser.getDirectoryList();

    for (int i = 0; i < list.getNumFiles(); ++i)
        names.add (list.getFile (i).getFileName());

    return names;
}
}

TEST (FileChooserPopup, ListsAFolderThroughItsFilterAndLoadsTheClickedFile)
{
    EditorWindow editor;
    TemporaryFolder temp;
    auto bank = temp.add ("Evening.vmbank");
    temp.add ("Legacy.FXB");
    temp.add ("notes.txt");
    temp.folder.getChildFile ("Sub folder").createDirectory();

    FileChooserPopup chooser;
    editor.window.addChildComponent (chooser);

    juce::Array<juce::File> handled;
    auto* browser = new CustomFileBrowser (CustomFileBrowser::openFlags, temp.folder);
    // The second pattern, "*", lets folders of any name through. The file patterns ignore case, so
    // "Legacy.FXB" matches "*.fxb", and "notes.txt" is left out.
    chooser.show ("Please select the file name", browser, new juce::WildcardFileFilter ("*.vmbank;*.fxb", "*", "Presets"), new RecordingCallback (handled));

    ASSERT_TRUE (finishedScanning (*browser));
    auto names = listedNames (*browser);
    // Sorted without regard to case, because the check is about which entries are listed and not
    // about their order.
    names.sort (true);
    EXPECT_EQ (names.joinIntoString ("|"), "Evening.vmbank|Legacy.FXB|Sub folder");

    EXPECT_EQ (chooser.getBox().getPosition(), juce::Point<int> (82, 61));
    EXPECT_EQ (chooser.getActionButton().getButtonText(), "Load");
    // In open mode nothing is selected yet, so there is nothing to load and the button stays
    // disabled until a row is clicked.
    EXPECT_FALSE (chooser.getActionButton().isEnabled());
    EXPECT_FALSE (browser->currentFileIsValid());

    // Up from the temporary folder is possible; the root offers the file system's root.
    EXPECT_TRUE (browser->getGoUpButton().isEnabled());
    EXPECT_TRUE (browser->getPathBox().getText() == temp.folder.getFullPathName());

    pumpMessages (400);
    // Looked up in a fresh list, since "names" was sorted above and its indexes no longer need to
    // match the rows.
    auto row = listedNames (*browser).indexOf ("Evening.vmbank");
    auto& list = browser->getFileList();
    // The click lands at a position on the screen, so the row has to be scrolled into view before
    // its position is taken.
    list.scrollToEnsureRowIsOnscreen (row);
    clickOn (list, list.getRowPosition (row, true).getCentre());
    pumpMessages (100);

    EXPECT_EQ (browser->getSelectedFile (0), bank);
    EXPECT_TRUE (chooser.getActionButton().isEnabled());
    writeArtefact (editor.window.createComponentSnapshot (editor.window.getLocalBounds()), "file_chooser_open");

    clickOn (chooser.getActionButton());
    ASSERT_EQ (handled.size(), 1);
    EXPECT_EQ (handled[0], bank);
    EXPECT_FALSE (chooser.getBox().isVisible());
}

TEST (FileChooserPopup, SaveModeNamesTheTypedFileAndCancelCallsNothing)
{
    EditorWindow editor;
    TemporaryFolder temp;
    temp.folder.getChildFile ("Folder").createDirectory();

    FileChooserPopup chooser;
    editor.window.addChildComponent (chooser);

    juce::Array<juce::File> handled;
    // The file does not exist. The browser splits the path: the parent becomes its root and
    // "Mine.vmbank" the proposed name, so Export is enabled without a click.
    auto* browser = new CustomFileBrowser (CustomFileBrowser::saveFlags, temp.folder.getChildFile ("Mine.vmbank"));
    chooser.show ("Please select the file name", browser, new juce::WildcardFileFilter ("*.vmbank", "*", "Banks"), new RecordingCallback (handled));

    EXPECT_EQ (chooser.getActionButton().getButtonText(), "Export");
    EXPECT_TRUE (chooser.getActionButton().isEnabled());
    EXPECT_EQ (browser->getRoot(), temp.folder);
    EXPECT_EQ (browser->getSelectedFile (0), temp.folder.getChildFile ("Mine.vmbank"));

    // A name naming a folder cannot be saved to.
    // The name box reports its changes asynchronously.
    browser->getNameBox().setText ("Folder", true);
    pumpMessages (100);
    EXPECT_FALSE (browser->currentFileIsValid());
    EXPECT_FALSE (chooser.getActionButton().isEnabled());
    // A usable name enables the button again, which shows that the refusal of "Folder" does not
    // stick.
    browser->getNameBox().setText ("Other", true);
    pumpMessages (100);
    EXPECT_TRUE (chooser.getActionButton().isEnabled());

    pumpMessages (400);
    writeArtefact (editor.window.createComponentSnapshot (editor.window.getLocalBounds()), "file_chooser_save");

    clickOn (chooser.getCancelButton());
    EXPECT_TRUE (handled.isEmpty());
    EXPECT_FALSE (chooser.getBox().isVisible());
}

// Destroys a browser in the middle of a scan, three times over, as the outcome depends on how two
// threads meet. The call count tells whether the scanning thread outlived its browser.
TEST (CustomFileBrowser, IsDestroyedCleanlyWhileItScans)
{
    EditorWindow editor;
    TemporaryFolder temp;

    temp.addNumberedFiles (2000);

    // Declared outside the loop because the browser is given only its address: the filter has to
    // outlive each browser that scans with it.
    SlowFilter filter;

    for (int round = 0; round < 3; ++round)
    {
        auto browser = std::make_unique<CustomFileBrowser> (CustomFileBrowser::openFlags, temp.folder);
        browser->setFileFilter (&filter);
        editor.window.addAndMakeVisible (*browser);
        browser->setBounds (10, 10, 600, 300);

        // Waits for a first call, so that the scan is known to have reached the filter before the
        // browser is destroyed.
        ASSERT_TRUE (pumpUntil ([&filter]
                                { return filter.calls > 0; }));
        EXPECT_TRUE (browser->getDirectoryList().isStillLoading());
        browser.reset();

        // The scanning thread has stopped: nothing calls the filter any more.
        auto callsAfterDestruction = filter.calls.load();
        // At about a millisecond for each call, a thread still scanning would add dozens of calls
        // in this time.
        pumpMessages (50);
        EXPECT_EQ (filter.calls.load(), callsAfterDestruction);
        // Reset for the next round, whose wait for a first call would otherwise be met at once by
        // this round's count.
        filter.calls = 0;
    }
}

TEST (FileChooserPopup, ActsOnItsFirstAnswerOnly_AQuickTripleClickOrReturnsLoadOnce)
{
    // Declared first, so it is destroyed last, after the window and the chooser have gone.
    const ParkPointerAfterwards parking;
    EditorWindow editor;
    TemporaryFolder temp;
    temp.add ("Evening.vmbank");

    FileChooserPopup chooser;
    editor.window.addChildComponent (chooser);
    juce::Array<juce::File> handled;

    auto* browser = new CustomFileBrowser (CustomFileBrowser::openFlags, temp.folder);
    chooser.show ("Please select the file name", browser, new juce::WildcardFileFilter ("*.vmbank", "*", "Banks"), new RecordingCallback (handled));
    ASSERT_TRUE (finishedScanning (*browser));
    pumpMessages (300);

    auto& list = browser->getFileList();
    // The second click already makes a double click, which loads the file. The third arrives while
    // the chooser is closing and must not load it again.
    clickRapidly (list.localPointToGlobal (list.getRowPosition (listedNames (*browser).indexOf ("Evening.vmbank"), true).getCentre()), 3);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! chooser.isVisible(); }));
    // Time for a late click to arrive. Without it a second load could come after the check and go
    // unnoticed.
    pumpMessages (100);
    EXPECT_EQ (fileNames (handled), "Evening.vmbank");

    // Return pressed again and again in the name box of an export.
    handled.clear();
    browser = new CustomFileBrowser (CustomFileBrowser::saveFlags, temp.folder.getChildFile ("Mine.vmbank"));
    chooser.show ("Please select the file name", browser, new juce::WildcardFileFilter ("*.vmbank", "*", "Banks"), new RecordingCallback (handled));
    pumpMessages (300);
    // The name box has to hold the focus without being clicked, or the Return presses below would
    // test something else.
    EXPECT_TRUE (browser->getNameBox().hasKeyboardFocus (false));
    pressKey ("Return", 3);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! chooser.isVisible(); }));
    pumpMessages (100);
    EXPECT_EQ (fileNames (handled), "Mine.vmbank");
}

TEST (FileChooserPopup, HoldsTheKeysWhileShown_EscapeCancelsAndReturnActs)
{
    const ParkPointerAfterwards parking;
    EditorWindow editor;
    TemporaryFolder temp;
    temp.add ("Evening.vmbank");

    // A field beneath the dialog that has the keys before it opens.
    juce::TextEditor beneath;
    beneath.setBounds (20, 20, 100, 24);
    editor.window.addAndMakeVisible (beneath);
    clickOn (beneath);

    FileChooserPopup chooser;
    editor.window.addChildComponent (chooser);
    juce::Array<juce::File> handled;

    // Both modes are tried with the same chooser, so the second pass also shows that it opens
    // again properly after a cancel.
    for (const int flags : { CustomFileBrowser::openFlags, CustomFileBrowser::saveFlags })
    {
        chooser.show ("Please select the file name", new CustomFileBrowser (flags, temp.folder.getChildFile ("Mine.vmbank")),
                      new juce::WildcardFileFilter ("*.vmbank", "*", "Banks"), new RecordingCallback (handled));
        ASSERT_TRUE (finishedScanning (*chooser.getBrowser()));
        pumpMessages (100);
        // A letter typed while the chooser is up. If the field beneath still had the keys, the "x"
        // would turn up in it and fail the isEmpty() check.
        pressKey ("x");
        pressKey ("Escape");
        EXPECT_TRUE (pumpUntil ([&]
                                { return ! chooser.isVisible(); }))
            << flags;
        EXPECT_EQ (fileNames (handled), "") << flags;
        EXPECT_TRUE (beneath.isEmpty()) << flags << " let through " << beneath.getText();
        // Focus comes back through the message loop, so it is waited for and not checked at once.
        EXPECT_TRUE (pumpUntil ([&]
                                { return beneath.hasKeyboardFocus (false); }))
            << flags;
    }

    // Open mode: the keys choose in the list, Return loads.
    chooser.show ("Please select the file name", new CustomFileBrowser (CustomFileBrowser::openFlags, temp.folder),
                  new juce::WildcardFileFilter ("*.vmbank", "*", "Banks"), new RecordingCallback (handled));
    ASSERT_TRUE (finishedScanning (*chooser.getBrowser()));
    pumpMessages (100);
    // With one file in the folder, Down can only choose "Evening.vmbank", and Return then acts as
    // the Load button does.
    pressKey ("Down");
    pressKey ("Return");
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! chooser.isVisible(); }));
    EXPECT_EQ (fileNames (handled), "Evening.vmbank");
    EXPECT_TRUE (beneath.isEmpty());

    // An answer that reports a problem: the alert takes the keys from the going chooser,
    // and the field beneath has them again once the alert is dismissed.
    struct Alerting : FileChooserPopup::Callback
    {
        explicit Alerting (AlertPopup& alertToShow)
            : alert (alertToShow)
        {
        }

        // Opens the alert from inside the chooser's answer, so one dialog asks for the keys while
        // the other is giving them up.
        void handle (CustomFileBrowser&) override
        {
            alert.show ("Error", "The file could not be read.", "Dismiss", {}, nullptr);
        }

        AlertPopup& alert;
    };

    AlertPopup alert;
    editor.window.addChildComponent (alert);
    editor.window.addChildComponent (chooser); // above the alert, as in the editor

    // A field the window would hand the keys to by default, first in its order.
    juce::TextEditor elsewhere;
    elsewhere.setBounds (150, 5, 100, 24);
    editor.window.addAndMakeVisible (elsewhere);
    elsewhere.toBack();
    // Only lets the focus settle on the field beneath before the chooser opens, since that is the
    // field expected to have it again at the end.
    pumpUntil ([&]
               { return beneath.hasKeyboardFocus (false); });

    chooser.show ("Please select the file name", new CustomFileBrowser (CustomFileBrowser::openFlags, temp.folder),
                  new juce::WildcardFileFilter ("*.vmbank", "*", "Banks"), new Alerting (alert));
    ASSERT_TRUE (finishedScanning (*chooser.getBrowser()));
    pumpMessages (100);
    pressKey ("Down");
    pressKey ("Return");
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! chooser.isVisible(); }));
    EXPECT_TRUE (alert.isShown());
    pressKey ("Return");
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! alert.isVisible(); }));
    // It has to be "beneath" and not "elsewhere": the place to return to must survive the change
    // from chooser to alert, and the window's default choice would be wrong.
    EXPECT_TRUE (pumpUntil ([&]
                            { return beneath.hasKeyboardFocus (false); }));
}

TEST (FileChooserPopup, TakesANewFilterWhileTheBrowserScansWithTheOldOne)
{
    EditorWindow editor;
    TemporaryFolder temp;

    temp.addNumberedFiles (20);

    FileChooserPopup chooser;
    editor.window.addChildComponent (chooser);
    auto* browser = new CustomFileBrowser (CustomFileBrowser::openFlags, temp.folder);

    FilterLog firstLog, secondLog;
    // Released in advance, so the second filter never holds up a scan; only the first one is meant
    // to block.
    secondLog.released.signal();
    chooser.show ("Please select the file name", browser, new HoldingFilter (firstLog), nullptr);
    // The scan runs on its own thread, so this wait needs no message loop. From here on a call is
    // surely inside the first filter.
    ASSERT_TRUE (firstLog.entered.wait (3000));

    // Shown again with the same browser and another filter while the scan is inside the
    // first one: the first filter may go only once the scan has left it for good.
    std::thread releaser ([&firstLog]
                          {
                              juce::Thread::sleep (200);
                              firstLog.released.signal(); });
    chooser.show ("Please select the file name", browser, new HoldingFilter (secondLog), nullptr);
    // Joined before the result is read, so the releasing thread is done with the log by then.
    releaser.join();
    EXPECT_FALSE (firstLog.destroyedDuringACall);

    ASSERT_TRUE (finishedScanning (*browser));
    EXPECT_GT (secondLog.calls, 0);
    // All 20 files are listed once: the interrupted scan leaves neither gaps nor duplicates
    // behind.
    EXPECT_EQ (browser->getDirectoryList().getNumFiles(), 20);
}
