// The header's menus on a real window over a real processor: what each menu lists, what
// each choice does to the processor's state once a block has run, and the busy phase of
// the bank replacements, also when the host runs no blocks.

#include "editor/WindowTestUtils.h"
#include "editor/menus/MenuDescription.h"
#include "editor/menus/MenuWindowTestUtils.h"
#include "editor/window/ProcessorRig.h"

#include "browser/files/PresetFileActions.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/processor/SettingsFolder.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "editor/menus/ConfigurationMenu.h"
#include "editor/menus/HeaderActions.h"
#include "editor/menus/ProgramMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

using namespace Halvorn;
using EditorTest::clickOn;
using EditorTest::describeMenu;
using EditorTest::dispatchUntil;
using EditorTest::findMenuItem;
using EditorTest::findMenuWindow;
using EditorTest::writeWindowWithMenu;

namespace
{
/** The file's bytes (none when it cannot be read), in a form that compares no memory when
    empty: an empty juce::MemoryBlock compares through a null pointer. */
std::string contentsOf (const juce::File& file)
{
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    // The size is passed along, so zero bytes inside the file do not cut the content short.
    return { static_cast<const char*> (content.getData()), content.getSize() };
}

/** A factory state whose bank holds one program per name, with current selected. */
juce::ValueTree stateWithPrograms (std::initializer_list<const char*> names, int current)
{
    // Starting from the factory state gives the kept programs their complete contents, and the
    // steps below change just their number and names.
    auto state = PluginProcessorState::createState (VelmoraPresetProvider());
    auto presets = state.getChildWithName (StateTreeIds::presets);

    // Programs are only removed here and never added, so names must not be longer than the factory
    // bank.
    while (presets.getNumChildren() > (int) names.size())
        presets.removeChild (presets.getNumChildren() - 1, nullptr);

    int i = 0;

    for (auto* name : names)
        presets.getChild (i++).setProperty (StateTreeIds::name, name, nullptr);

    // The index is not checked against the number of names; callers pass one that exists.
    state.setProperty (StateTreeIds::currentProgramIndex, current, nullptr);
    return state;
}

// Puts a visible editor window on the desktop over a processor whose blocks run on the rig's audio
// thread. A change passes between the processor's state and the window's copy with some delay, so
// tests wait with dispatchUntil() or settle() before they compare the two.
class MenuWindowTest : public ::testing::Test
{
protected:
    MenuWindowTest()
    {
        editor = rig.createEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
        // As a window the user works in: menus close when the application loses the focus.
        editor->toFront (true);
        settle();
    }

    // Menus are closed while the editor still exists, and the editor goes before the rig with its
    // processor.
    ~MenuWindowTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
    }

    // Lets a block run first, so that the processor takes up pending changes, and then dispatches
    // messages, so that the window hears of them. Without an audio thread, as in the test that
    // stops the host, just the messages are dispatched.
    void settle()
    {
        if (rig.audioThread != nullptr)
            rig.audioThread->waitForBlock();

        EditorTest::dispatchFor (30);
    }

    /** Gives the processor a bank of the named programs and waits until the window has it. */
    void useBank (std::initializer_list<const char*> names, int current)
    {
        rig.processor->setState (stateWithPrograms (names, current));
        // A failed ASSERT in a helper returns from the helper alone, so the calling test runs on
        // with whatever bank is there.
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return editor->getEditorState().getNumPrograms() == (int) names.size() && editor->getEditorState().getCurrentProgramIndex() == current; }));
    }

    // The window's own copy of the state, as opposed to rig.state(), which is the processor's. The
    // reference belongs to the editor and ends with it.
    PluginState& copy()
    {
        return editor->getEditorState();
    }

    // Declared before the editor because members are destroyed in reverse order, and the editor
    // needs the processor for as long as it lives.
    EditorTest::WindowRig rig;
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;
};
}

// The description shows a submenu in brackets, its items indented, separators as dashes and the id
// before each text. These ids overlap with those of the program menu: 502 is "Load presets" here
// and the third program there, so a chosen id means something only to the menu it came from.
TEST (ConfigurationMenu, Build_ListsTheFileSubmenuThenTheBankItems)
{
    const std::vector<juce::String> expected = {
        "[File]",
        "  502 Load presets",
        "  500 Import presets",
        "  501 Export presets",
        "503 Restore factory presets",
        "504 Remove all presets",
        "---",
        "505 Set as default",
        "---",
        "506 Snapshot",
    };

    EXPECT_EQ (describeMenu (ConfigurationMenu::build()), expected);
}

TEST_F (MenuWindowTest, ProgramMenu_ListsEveryProgramByName_AndSelectsTheChosenOne)
{
    useBank ({ "b", "A", "a" }, 0);

    // The id is 500 plus the position in the bank, while the list is sorted by name. "A" is at
    // position 1 and so comes first with 501.
    const std::vector<juce::String> expected = { "501 A", "502 a", "500 b (ticked)" };
    EXPECT_EQ (describeMenu (ProgramMenu::build (copy())), expected);

    // The cases run in order, each from the program the one before left selected. The first four
    // must leave program 0 alone, then 502 selects 2 and 501 selects 1.
    const struct
    {
        int id;
        int programAfter;
    } cases[] = {
        { 0, 0 },   // dismissed
        { 500, 0 }, // the current program
        { 499, 0 }, // not a program
        { 503, 0 }, // beyond the bank
        { 502, 2 },
        { 501, 1 },
    };

    for (const auto& c : cases)
    {
        ProgramMenu::act (c.id, copy(), editor->getProcessorServices());
        // Where nothing should change, the condition below already holds at the start, so a wrong
        // change needs time to arrive before it is checked.
        settle();
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return rig.state().getCurrentProgramIndex() == c.programAfter && copy().getCurrentProgramIndex() == c.programAfter; }))
            << c.id;
    }
}

TEST_F (MenuWindowTest, ProgramLabelClick_OpensTheProgramMenu_WhoseItemSelectsAProgram)
{
    useBank ({ "Brass", "Arp", "Choir" }, 0);

    clickOn (editor->getProgramLabel());
    // The menu opens through the message loop, so neither its window nor its items can be expected
    // right after the click.
    ASSERT_TRUE (dispatchUntil ([]
                                { return findMenuWindow() != nullptr; }));
    auto* menuWindow = findMenuWindow();
    ASSERT_TRUE (dispatchUntil ([&]
                                { return findMenuItem (*menuWindow, ProgramMenu::firstProgramId + 2) != nullptr; }));

    writeWindowWithMenu (*editor, *menuWindow, "editor-program-menu.png");

    // The id is the first program's plus 2 and must select bank position 2, "Choir", although that
    // program is listed third by name as well as by position.
    clickOn (*findMenuItem (*menuWindow, ProgramMenu::firstProgramId + 2));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return rig.state().getCurrentProgramIndex() == 2; }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getProgramLabel().getText() == "Choir"; }));
    EXPECT_EQ (findMenuWindow(), nullptr);
}

TEST_F (MenuWindowTest, BankReplacements_AskFirst_AndReplaceTheBankOnlyOnceConfirmed)
{
    // The const reference keeps the temporary provider alive to the end of the test.
    const auto& factory = VelmoraPresetProvider();
    // A null firstNameAfter stands for the name of the first factory preset, which is looked up
    // when the case is checked.
    const struct
    {
        int id;
        bool confirm;
        int programsAfter;
        const char* firstNameAfter;
    } cases[] = {
        { ConfigurationMenu::restoreFactoryPresets, false, 3, "x" },
        { ConfigurationMenu::restoreFactoryPresets, true, factory.getNumPresets(), nullptr },
        { ConfigurationMenu::removeAllPresets, false, 3, "x" },
        { ConfigurationMenu::removeAllPresets, true, 1, "Init" },
    };

    for (const auto& c : cases)
    {
        // Every case starts from a fresh bank with program 1 selected, so a confirmed replacement,
        // which goes back to program 0, differs from a declined one.
        useBank ({ "x", "y", "z" }, 1);
        ConfigurationMenu::act (c.id, *editor);

        auto& alert = editor->getAlert();
        ASSERT_TRUE (alert.isShown()) << c.id;
        EXPECT_EQ (alert.getFirstButton().getButtonText(), c.id == ConfigurationMenu::restoreFactoryPresets ? "Restore" : "Remove");
        EXPECT_EQ (alert.getSecondButton().getButtonText(), "Cancel");

        clickOn (c.confirm ? alert.getFirstButton() : alert.getSecondButton());
        // Read before waiting for the new bank: confirming must disable the window and show the
        // overlay at once, while declining must do neither.
        EXPECT_EQ (editor->isEnabled(), ! c.confirm) << c.id;
        EXPECT_EQ (editor->getBusyOverlay().isVisible(), c.confirm) << c.id;

        EXPECT_TRUE (dispatchUntil ([&]
                                    { return editor->isEnabled() && copy().getNumPrograms() == c.programsAfter; }))
            << c.id << " " << c.confirm;
        // After a declined request the wait above ends immediately. This gives an unwanted
        // replacement the time to show up in the checks that follow.
        settle();
        EXPECT_FALSE (editor->getBusyOverlay().isVisible());
        EXPECT_EQ (rig.state().getNumPrograms(), c.programsAfter);
        EXPECT_EQ (rig.state().getCurrentProgramIndex(), c.confirm ? 0 : 1);
        EXPECT_EQ (rig.state().getProgramMetadata (0, "name"),
                   c.firstNameAfter != nullptr ? juce::String (c.firstNameAfter) : factory.getPreset (0).getName());
        // The alert must be gone before the next case, which expects its own request to bring it
        // up.
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return ! alert.isShown(); }));
    }
}

TEST_F (MenuWindowTest, BusyPhase_NeverOutlastsTheRequest_EvenWhenTheHostRunsNoBlocks)
{
    useBank ({ "x", "y" }, 0);
    rig.audioThread.reset(); // the host has stopped its transport and runs no blocks

    ConfigurationMenu::act (ConfigurationMenu::removeAllPresets, *editor);
    clickOn (editor->getAlert().getFirstButton());
    EXPECT_FALSE (editor->isEnabled());

    // No block will take up the request here, so the end of the busy phase must not depend on one.
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->isEnabled(); }));
    EXPECT_FALSE (editor->getBusyOverlay().isVisible());
    EXPECT_EQ (rig.state().getNumPrograms(), 1);
    EXPECT_TRUE (dispatchUntil ([&]
                                { return copy().getNumPrograms() == 1 && editor->getProgramLabel().getText() == "Init"; }));

    // A bank the processor refuses brings no new state back; the phase ends all the same.
    auto& files = editor->getPresetFileHost();
    // Enters the busy phase directly and hands over a bank without a single program. The bank must
    // stay as it was, with the one program left from the removal above.
    files.enterBusyState();
    files.loadBank (juce::ValueTree (StateTreeIds::presets), false);
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->isEnabled(); }));
    EXPECT_EQ (rig.state().getNumPrograms(), 1);
}

TEST_F (MenuWindowTest, SetAsDefault_ReplacesTheFileWhole_OrShowsAnAlertAndKeepsWhatWasThere)
{
    // Kept because the last part of the test empties the processor's setting and has to put it
    // back.
    const auto folderPath = rig.processor->userDataFolder;
    ASSERT_TRUE (folderPath.isNotEmpty());
    const juce::File folder (folderPath);
    const auto file = folder.getChildFile (SettingsFolder::kDefaultBankFileName);
    // Clears what an earlier run may have left, be it a file or a folder of that name.
    file.deleteRecursively();

    useBank ({ "Keep", "Me" }, 1);
    ConfigurationMenu::act (ConfigurationMenu::setAsDefault, *editor);
    // Compared without waiting, so the file must be complete when act() returns.
    EXPECT_TRUE (PluginState::readAndCheckBankTree (file).isEquivalentTo (copy().getBankTree()));
    EXPECT_FALSE (editor->getAlert().isShown());

    // Where the file cannot be replaced, what stands there stays and the user is told.
    const auto before = contentsOf (file);
    // Each case makes the file impossible to replace with block and takes that back with unblock.
    // The file "inside" shows whether the folder kept its content.
    const struct
    {
        const char* setup;
        std::function<void()> block, unblock;
    } cases[] = {
        { "a folder in the file's place", [&]
          { file.deleteFile(); file.createDirectory(); file.getChildFile ("inside").replaceWithText ("x"); },
          [&]
          { file.deleteRecursively(); } },
        { "a read-only settings folder", [&]
          { file.replaceWithData (before.data(), before.size()); folder.setReadOnly (true); },
          [&]
          { folder.setReadOnly (false); } },
    };

    for (const auto& c : cases)
    {
        if (juce::String (c.setup).contains ("read-only") && geteuid() == 0)
            continue; // the super-user writes anyway

        c.block();
        // A folder has no bytes to compare and is represented by an empty string, here and in the
        // check after the attempt.
        const auto standing = file.isDirectory() ? std::string() : contentsOf (file);
        ConfigurationMenu::act (ConfigurationMenu::setAsDefault, *editor);
        EXPECT_TRUE (editor->getAlert().isShown()) << c.setup;
        EXPECT_EQ (editor->getAlert().getFirstButton().getButtonText(), PresetFileTexts::dismiss) << c.setup;
        EXPECT_EQ (file.isDirectory() ? std::string() : contentsOf (file), standing) << c.setup;
        // Holds in both cases: with the folder both sides are true, and with the plain file both
        // are false.
        EXPECT_EQ (file.isDirectory(), file.getChildFile ("inside").existsAsFile()) << c.setup;
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*_temp*").isEmpty()) << "no leftovers: " << c.setup;
        // The checks above are EXPECTs, so this line is reached when one fails. An ASSERT would
        // leave the test early and the settings folder read-only for later tests.
        c.unblock();
        clickOn (editor->getAlert().getFirstButton());
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return ! editor->getAlert().isShown(); }));
    }

    // Without a settings folder nothing is written anywhere.
    file.deleteRecursively();
    rig.processor->userDataFolder = {};
    ConfigurationMenu::act (ConfigurationMenu::setAsDefault, *editor);
    // Put back before the checks, while file still refers to the original folder.
    rig.processor->userDataFolder = folderPath;
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (editor->getAlert().isShown());
}

TEST_F (MenuWindowTest, Snapshot_SendsEveryProgramParameterItsOwnValueInsideAGesture)
{
    // A retrigger switch acts only at 1.0; halfway it must be reported as halfway.
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.parameter (kOscRetrigMode).setValue (0.5f); });
    settle();
    // Empties the log of what the change above caused, so the comparison sees the snapshot alone.
    rig.takeHostLog();

    ConfigurationMenu::act (ConfigurationMenu::snapshot, *editor);
    settle();

    juce::StringArray expected;

    // The loop stops before the master level, which must not appear in the log. For each parameter
    // the log must read begin, value, end, and the parameters must follow one another by index.
    for (int i = 0; i < kMasterLevel; ++i)
        expected.addArray ({ "begin " + juce::String (i), "value " + juce::String (i) + " " + juce::String (rig.parameter (i).getValue()), "end " + juce::String (i) });

    EXPECT_EQ (rig.takeHostLog(), expected);
    // Makes sure that the halfway value really was in place. Had the switch been rounded to 0 or
    // 1, the lists above could still agree.
    EXPECT_TRUE (expected.contains ("value 0 0.5"));
}

TEST_F (MenuWindowTest, FileItems_OpenTheFileChooserWithTheirModeFilterAndSuggestion)
{
    const auto folder = VelmoraAudioProcessorEditor::getCurrentDirectorySetting();
    // Null means "leave the bank as it is" for bankName and "nothing to check" for suggestion. An
    // empty name falls back to "Velmora Presets", ':' and '/' are dropped, the ".2" of "Pad v1.2"
    // is not taken for an extension, and an extension in capitals is not doubled.
    const struct
    {
        int id;
        bool saving;
        const char* suitable;
        const char* unsuitable;
        const char* bankName;
        const char* suggestion;
    } cases[] = {
        { ConfigurationMenu::loadPresets, false, "a.fxb", "a.vmpreset", nullptr, nullptr },
        { ConfigurationMenu::importPresets, false, "a.fxp", "a.txt", nullptr, nullptr },
        { ConfigurationMenu::exportPresets, true, "a.vmbank", "a.fxb", nullptr, "Velmora Presets.vmbank" },
        { ConfigurationMenu::exportPresets, true, "a.vmbank", "a.fxb", "Pad v1.2", "Pad v1.2.vmbank" },
        { ConfigurationMenu::exportPresets, true, "a.vmbank", "a.fxb", "Live: set/2", "Live set2.vmbank" },
        { ConfigurationMenu::exportPresets, true, "a.vmbank", "a.fxb", "Mine.VMBANK", "Mine.VMBANK" },
        { ConfigurationMenu::exportPresets, true, "a.vmbank", "a.fxb", "", "Velmora Presets.vmbank" },
    };

    for (const auto& c : cases)
    {
        if (c.bankName != nullptr)
        {
            auto state = stateWithPrograms ({ "one" }, 0);
            // The name goes on the presets tree, so it names the bank and not the program in it.
            state.getChildWithName (StateTreeIds::presets).setProperty (StateTreeIds::name, c.bankName, nullptr);
            rig.processor->setState (state);
            ASSERT_TRUE (dispatchUntil ([&]
                                        { return copy().getBankTree().getProperty (StateTreeIds::name).toString() == c.bankName; }));
        }

        ConfigurationMenu::act (c.id, *editor);
        auto& chooser = editor->getFileChooser();
        ASSERT_TRUE (chooser.isShown()) << c.id;
        auto* browser = chooser.getBrowser();
        ASSERT_NE (browser, nullptr);
        EXPECT_EQ (browser->isSaveMode(), c.saving) << c.id;
        EXPECT_TRUE (browser->getFileFilter()->isFileSuitable (folder.getChildFile (c.suitable))) << c.id;
        EXPECT_FALSE (browser->getFileFilter()->isFileSuitable (folder.getChildFile (c.unsuitable))) << c.id;

        if (c.suggestion != nullptr)
        {
            EXPECT_EQ (browser->getSelectedFile (0), folder.getChildFile (c.suggestion)) << c.suggestion;
        }

        // The chooser must have closed before the next case, whose own opening could not be told
        // from this one otherwise.
        clickOn (chooser.getCancelButton());
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return ! chooser.isShown(); }));
    }
}

TEST_F (MenuWindowTest, LoadPresets_ReplacesTheBankOfTheChosenFileThroughTheBusyPhase)
{
    const auto bankFile = VelmoraAudioProcessorEditor::getCurrentDirectorySetting().getChildFile ("menu-test-bank.vmbank");
    // The copy has no parent, so the bank is written as a tree of its own and not as part of a
    // whole state.
    const auto bank = stateWithPrograms ({ "Loaded one", "Loaded two" }, 0).getChildWithName (StateTreeIds::presets).createCopy();
    ASSERT_TRUE (PluginState::write (bank, bankFile));

    ConfigurationMenu::act (ConfigurationMenu::loadPresets, *editor);
    auto& chooser = editor->getFileChooser();
    auto* browser = chooser.getBrowser();
    ASSERT_NE (browser, nullptr);
    // The file list fills while messages are dispatched, so the selection is repeated until the
    // file has appeared in it and the browser reports it.
    ASSERT_TRUE (dispatchUntil ([&]
                                {
                                    browser->getFileList().setSelectedFile (bankFile);
                                    return browser->getSelectedFile (0) == bankFile; }));

    clickOn (chooser.getActionButton());
    EXPECT_FALSE (editor->isEnabled()) << "busy until the bank arrives";
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->isEnabled() && copy().getNumPrograms() == 2; }));
    EXPECT_EQ (rig.state().getProgramMetadata (0, "name"), "Loaded one");
    EXPECT_EQ (editor->getProgramLabel().getText(), "Loaded one");
    // The file lies in the current preset directory and not in a temporary one, so it is removed
    // again.
    bankFile.deleteFile();
}

TEST_F (MenuWindowTest, StepButtons_FollowTheBrowsersListInNameOrderWithinItsCategory)
{
    auto state = stateWithPrograms ({ "d", "b", "c", "a" }, 0);
    auto presets = state.getChildWithName (StateTreeIds::presets);
    // Given in bank order, d, b, c, a. Program b alone is in Lead, so the Bass list is a, c, d.
    const char* categories[] = { "Bass", "Lead", "Bass", "Bass" };

    for (int i = 0; i < 4; ++i)
        presets.getChild (i).setProperty (StateTreeIds::category, categories[i], nullptr);

    rig.processor->setState (state);
    ASSERT_TRUE (dispatchUntil ([&]
                                { return copy().getNumPrograms() == 4; }));

    auto& browser = editor->getProgramBrowser();
    auto& list = browser.getProgramList();
    // Each step continues from the one before. With no row selected, "previous" does nothing and
    // "next" goes to the first row. At either end of the list a further step stays put, as in 3, 3
    // at the top and 0, 0 at the bottom.
    const struct
    {
        const char* step;
        int programAfter;
    } steps[] = {
        // All programs, in name order: a (3), b (1), c (2), d (0).
        { "deselect", 0 },
        { "previous", 0 },
        { "next", 3 },
        { "next", 1 },
        { "previous", 3 },
        { "previous", 3 },
        { "last row", 0 },
        { "next", 0 },
        // Only the bass programs: a (3), c (2), d (0).
        { "category Bass", 0 },
        { "deselect", 0 },
        { "next", 3 },
        { "next", 2 },
        { "next", 0 },
        { "next", 0 },
    };

    for (const auto& s : steps)
    {
        const juce::String step (s.step);

        // The buttons go through real clicks, while selections are made on the lists directly. The
        // last branch picks category row 1, or row 0 if there is just one, and stands for the Bass
        // category.
        if (step == "next")
            clickOn (editor->getNextProgramButton());
        else if (step == "previous")
            clickOn (editor->getPreviousProgramButton());
        else if (step == "deselect")
            list.deselectAllRows();
        else if (step == "last row")
            list.selectRow (list.getModel()->getNumRows() - 1);
        else
            browser.getCategoryList().selectRow (browser.getCategoryModel().getNumRows() > 1 ? 1 : 0);

        settle();
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return rig.state().getCurrentProgramIndex() == s.programAfter; }))
            << step << " -> " << s.programAfter;
    }
}

TEST_F (MenuWindowTest, HeaderButtonClicks_OpenTheConfigurationMenuAndTheAboutBox)
{
    clickOn (editor->getConfigurationButton());
    ASSERT_TRUE (dispatchUntil ([]
                                { return findMenuWindow() != nullptr; }));
    auto* menuWindow = findMenuWindow();
    ASSERT_TRUE (dispatchUntil ([&]
                                { return findMenuItem (*menuWindow, ConfigurationMenu::snapshot) != nullptr; }));
    writeWindowWithMenu (*editor, *menuWindow, "editor-configuration-menu.png");

    // Empties the log before the click, so the count below covers the snapshot alone.
    rig.takeHostLog();
    clickOn (*findMenuItem (*menuWindow, ConfigurationMenu::snapshot));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return findMenuWindow() == nullptr; }));
    settle();
    // Three entries per parameter: begin, value and end.
    EXPECT_EQ (rig.takeHostLog().size(), 3 * kMasterLevel) << "a gesture and a value for each program parameter";

    clickOn (editor->getLogoButton());
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getAboutBox().isShown(); }));
}

// Calls the button handler directly with a button that is not part of the window, so the tag alone
// decides what happens.
TEST_F (MenuWindowTest, HeaderTags_LogoOpensTheAboutBox_ConfigurationOpensItsMenu_OthersNothing)
{
    const struct
    {
        // A void tag means that the property is not set at all, as on a button without a tag.
        juce::var tag;
        bool aboutBox, menu;
    } cases[] = {
        { {}, false, false },
        { 4999, false, false },
        { 5004, false, false },
        { VelmoraAudioProcessorEditor::configurationTag, false, true },
        { VelmoraAudioProcessorEditor::logoTag, true, false },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        if (! c.tag.isVoid())
            button.getProperties().set (HeaderActions::tagProperty, c.tag);

        editor->buttonClicked (&button);
        // The menu opens through the message loop, and where nothing may open this leaves time for
        // a mistake to show.
        EditorTest::dispatchFor (30);
        EXPECT_EQ (editor->getAboutBox().isShown(), c.aboutBox) << c.tag.toString();
        // Returns whether a menu was open and closes it as well, so the next case starts without
        // one.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu) << c.tag.toString();

        if (c.aboutBox)
        {
            editor->getAboutBox().hide();
            EXPECT_TRUE (dispatchUntil ([&]
                                        { return ! editor->getAboutBox().isShown(); }));
        }
    }
}
