/*
 * Drives the program browser through a real editor window over a running processor: the program
 * and category lists, tooltips, mouse and keys, the context menu, the details dialog and the
 * clipboards. A user action goes from the browser through its listener to the processor, whose
 * audio thread applies it, and the change then comes back to the window's own copy of the state.
 * The tests therefore wait for the processor, the window or both before they check a result. Rows
 * and program indices are different numbers, because rows are sorted by name, so tests convert
 * between them with rowOfProgram and programOfRow.
 */
#include "editor/programs/ProgramWindowTestUtils.h"

#include "browser/XServer.h"
#include "browser/programs/NameIndexPair.h"

using namespace Halvorn;
using namespace EditorTest;

namespace
{
using BrowserTest = ProgramWindowTest;
using Ids = ProgramManager::MenuId;

std::vector<int> asVector (const std::vector<int>& rows)
{
    return rows;
}
}

TEST_F (BrowserTest, ListsCategoriesAndOrdersProgramsByNameThenIndex)
{
    setBank ({ { "b", "Bass" }, { "A", "bass" }, { "a", "Lead" }, { "B", "" } });

    // Rows hold program indices in display order. Ignoring case, "A" (1) and "a" (2) tie and stay
    // in index order, then come "b" (0) and "B" (3).
    EXPECT_EQ (asVector (browser().getProgramModel().getRows()), (std::vector<int>{ 1, 2, 0, 3 }));
    // "All" stands first, followed by the distinct categories in case-sensitive order, so "Bass"
    // and "bass" remain two entries with "Lead" between them.
    EXPECT_EQ (browser().getCategoryModel().getCategories(), (std::vector<juce::String>{ "All", "", "Bass", "Lead", "bass" }));

    // The blank category lists every program; "Bass" only its own, case-sensitively.
    auto& categories = browser().getCategoryList();
    categories.selectRow (1);
    EXPECT_EQ (browser().getProgramModel().getRows().size(), 4u);
    categories.selectRow (2);
    EXPECT_EQ (asVector (browser().getProgramModel().getRows()), (std::vector<int>{ 0 }));
    // Row 0 is "All".
    categories.selectRow (0);

    // Two names with their bank indices, and whether the first pair must sort before the second.
    struct Case
    {
        const char* nameA;
        int indexA;
        const char* nameB;
        int indexB;
        bool aFirst;
    };

    const Case cases[] = {
        { "pad", 0, "PAD", 1, true }, // equal names: lower index first
        { "pad", 5, "PAD", 1, false },
        { "Zap", 0, "apple", 1, false },            // case does not count
        { "a_b", 0, "aB", 1, true },                // letters fold to lower case: '_' < 'b'
        { "Ab", 0, "ab c", 1, true },               // a prefix comes first
        { "\xc3\xa9t\xc3\xa9", 0, "zoo", 1, false } // bytes above ASCII after the letters
    };

    for (const auto& c : cases)
    {
        // The names go through fromUTF8 because one of them has bytes above ASCII, which the plain
        // char pointer constructor of juce::String does not accept.
        const NameIndexPair a{ juce::String::fromUTF8 (c.nameA), c.indexA };
        const NameIndexPair b{ juce::String::fromUTF8 (c.nameB), c.indexB };
        // No case has both names and indices equal, so exactly one direction must hold. Checking
        // both catches a comparison that answers true, or false, either way round, which would
        // break sorting.
        EXPECT_EQ (a < b, c.aFirst) << c.nameA << " / " << c.nameB;
        EXPECT_EQ (b < a, ! c.aFirst) << c.nameA << " / " << c.nameB;
    }
}

TEST_F (BrowserTest, TooltipTrimsTheTextsAndJoinsWhatIsThere)
{
    setBank ({ { " Warm Pad ", "Pad" }, { "Bare", "" } });
    // These go straight to the processor, so the window learns of them only later; the wait below
    // keeps the tooltip from being built out of the old texts.
    rig.processor->setProgramMetadata (0, "info", "Slow attack ");
    rig.processor->setProgramMetadata (0, "author", " ");
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getEditorState().getProgramMetadata (0, "info").isNotEmpty(); }));

    auto& model = browser().getProgramModel();
    const int warmRow = model.rowOfProgram (0);
    // Name and category share the first line and the info follows after an empty line. The author
    // is only a space, so it trims to nothing and leaves no gap or separator behind.
    EXPECT_EQ (model.getTooltipForRow (warmRow), "Warm Pad - Pad\n\nSlow attack");
    EXPECT_EQ (model.getTooltipForRow (model.rowOfProgram (1)), "Bare");
    // The bank has two rows, so 99 is past the end and answers like the last row, 1. A negative
    // row has no tooltip.
    EXPECT_EQ (model.getTooltipForRow (99), model.getTooltipForRow (1));
    EXPECT_EQ (model.getTooltipForRow (-1), "");
}

TEST_F (BrowserTest, ClickOnARowSelectsThatProgramInTheProcessor)
{
    const int before = editor->getEditorState().getCurrentProgramIndex();
    auto& model = browser().getProgramModel();
    // Three rows further on, wrapping at the end, is a different row unless the list has one or
    // three rows. The assertion below stops the test in that case, since a click on the current
    // program would prove nothing.
    const int row = (model.rowOfProgram (before) + 3) % model.getNumRows();
    const int program = model.programOfRow (row);
    ASSERT_NE (program, before);

    MouseOnPeer mouse (*editor);
    // centreOfProgramRow scrolls the row into view before it measures it, so the point is computed
    // just before the click and must not be kept across further scrolling.
    mouse.click (centreOfProgramRow (row), leftButton);

    // Waits for the processor and for the window's copy of the state, which the label check below
    // depends on.
    EXPECT_TRUE (waitForCurrentProgram (program));
    EXPECT_EQ (browser().getProgramList().getSelectedRow (0), row);
    EXPECT_EQ (editor->getProgramLabel().getText(), editor->getEditorState().getProgramMetadata (program, "name"));
    writeScreenshot (*editor, "program-browser-selected.png");
}

TEST_F (BrowserTest, RightClickSelectsTheRowThenOpensItsMenu)
{
    const int before = editor->getEditorState().getCurrentProgramIndex();
    auto& model = browser().getProgramModel();
    // The next row, wrapping from the last to the first, so that the right click has a selection
    // to change.
    const int row = (model.rowOfProgram (before) + 1) % model.getNumRows();
    const int program = model.programOfRow (row);

    MouseOnPeer mouse (*editor);
    mouse.click (centreOfProgramRow (row), rightButton);
    // Gives the menu time to open before the picture is taken.
    dispatchFor (200);

    EXPECT_TRUE (waitForCurrentProgram (program));
    writeTopWindowScreenshot (*editor, "program-browser-menu.png");
    // Returns true only if a menu was open, so this both proves that the right click opened one
    // and closes it.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (BrowserTest, ContextMenuHasItsItemsInOrder)
{
    setBank ({ { "Alpha", "Pad" }, { "Beta", "Pad" } });

    // The numbers are the item ids that performProgramMenuItem takes, and they do not follow the
    // display order: Export is 7 but stands before Remove, 6. With both clipboards empty the two
    // paste items are disabled.
    const juce::StringArray emptyClipboards{ "1 Details", "-", "2 Copy \"Alpha\"", "3 Paste (off)", "-", "4 New", "7 Export", "6 Remove", "-",
                                             "> MIDI assignments", "  8 Copy (off)", "  9 Paste (off)", "  10 Reset" };
    EXPECT_EQ (describeMenu (browser().createProgramMenu (0)), emptyClipboards);
    // Program -1 means that no row was hit, which leaves only the items that need no program.
    EXPECT_EQ (describeMenu (browser().createProgramMenu (-1)), (juce::StringArray{ "3 Paste (off)", "4 New" }));

    browser().performProgramMenuItem (1, Ids::copyItem);
    // Index 3 is the paste line in the list above. A row's menu names the program on the
    // clipboard, while the menu without a row just enables the item.
    EXPECT_EQ (describeMenu (browser().createProgramMenu (0))[3], "3 Paste \"Beta\"");
    EXPECT_EQ (describeMenu (browser().createProgramMenu (-1)), (juce::StringArray{ "3 Paste", "4 New" }));

    // Remove is refused in a bank of one program, however many rows are listed.
    setBank ({ { "Only", "" } });
    // Index 7 is the remove line, counting separators.
    EXPECT_EQ (describeMenu (browser().createProgramMenu (0))[7], "6 Remove (off)");
}

TEST_F (BrowserTest, ContextMenuItemsActAsTheirNamesSay)
{
    setBank ({ { "Alpha", "Pad" }, { "Beta", "Pad" }, { "Gamma", "Lead" } });

    // Program 0 gets one MIDI assignment: controller 7 drives parameter 5.
    {
        // The tree is a copy, so it can be edited freely here. The children reached through it are
        // handles on the same nodes, so appending to controllers changes state itself, which is
        // then sent back whole.
        auto state = processorState();
        auto controllers = state.getChildWithName (ids::presets).getChild (0).getChildWithName (ids::midi).getChildWithName (ids::controllers);
        juce::ValueTree controller (ids::controller);
        controller.setProperty (ids::tag, 7, nullptr);
        juce::ValueTree entry (ids::entry);
        entry.setProperty (ids::tag, 5, nullptr);
        entry.setProperty (ids::min, 0.0f, nullptr);
        entry.setProperty (ids::max, 1.0f, nullptr);
        controller.appendChild (entry, nullptr);
        controllers.appendChild (controller, nullptr);
        editor->getProcessorServices().setState (state);
        // The menu works from the window's copy, so the assignment has to arrive there before the
        // MIDI items are tried.
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return PluginState::hasMidiControls (editor->getEditorState().getProgramTree (0)); }));
    }

    // Counts the controllers that have assignments in a program; a program without the MIDI nodes
    // counts as 0.
    auto controllersOf = [] (const juce::ValueTree& program)
    { return program.getChildWithName (ids::midi).getChildWithName (ids::controllers).getNumChildren(); };

    // One menu item, the program it is applied to, and the condition on the processor's bank and
    // current program that shows it has worked.
    struct Case
    {
        int id, program;
        std::function<bool (const juce::ValueTree& bank, int current)> done;
        const char* what;
    };

    // The order matters, as each case starts from the bank the previous ones left. Three programs
    // become four by paste (Beta at 3) and five by new (Init at 4). Program 2 takes over the MIDI
    // assignment of program 0 before that one is reset. Removing program 1 leaves four and moves
    // Gamma from 2 to 1.
    const Case cases[] = {
        { Ids::copyItem, 1, [] (auto&, int)
          { return ProgramManager::programClipBoard()[ids::name] == "Beta"; },
          "copy fills the program clipboard" },
        { Ids::pasteItem, 0, [] (auto& bank, int current)
          { return bank.getNumChildren() == 4 && bank.getChild (3)[ids::name] == "Beta" && current == 3; },
          "paste appends the clipboard's program and selects it" },
        { Ids::newItem, 0, [] (auto& bank, int current)
          { return bank.getNumChildren() == 5 && bank.getChild (4)[ids::name] == "Init" && current == 4; },
          "new appends Init and selects it" },
        { Ids::copyMidiItem, 0, [] (auto&, int)
          { return PluginState::isValidMidiTree (ProgramManager::midiClipBoard()); },
          "MIDI copy fills the MIDI clipboard" },
        { Ids::pasteMidiItem, 2, [controllersOf] (auto& bank, int)
          { return controllersOf (bank.getChild (2)) == 1; },
          "MIDI paste gives the program the assignments" },
        { Ids::resetMidiItem, 0, [controllersOf] (auto& bank, int)
          { return controllersOf (bank.getChild (0)) == 0 && controllersOf (bank.getChild (2)) == 1; },
          "MIDI reset clears only that program" },
        { Ids::removeItem, 1, [] (auto& bank, int)
          { return bank.getNumChildren() == 4 && bank.getChild (1)[ids::name] == "Gamma"; },
          "remove takes the program out" },
    };

    for (const auto& c : cases)
    {
        const int program = c.program;

        // The menu acts on the row that was clicked, which the click selected.
        browser().getProgramList().selectRow (browser().getProgramModel().rowOfProgram (program));
        browser().performProgramMenuItem (program, c.id);

        // The wait also lets the window hear of the change, so the next case looks up its row in
        // an up-to-date list.
        EXPECT_TRUE (waitForProcessor ([&] (const juce::ValueTree& state)
                                       { return c.done (state.getChildWithName (ids::presets), (int) state[ids::currentProgramIndex]); }))
            << c.what;
    }

    // Details and Export open their dialogs in the window.
    browser().performProgramMenuItem (0, Ids::detailsItem);
    // An assertion rather than an expectation, because the lines below dereference the pointer.
    ASSERT_NE (browser().getMetadataEditor(), nullptr);
    EXPECT_TRUE (browser().getMetadataEditor()->isShown());
    // The dialog is a child of the whole editor window, not of the browser.
    EXPECT_EQ (browser().getMetadataEditor()->getParentComponent(), editor.get());
    EXPECT_EQ (browser().getMetadataEditor()->getField ("name")->getText(), "Alpha");
    browser().getMetadataEditor()->hide();

    browser().performProgramMenuItem (0, Ids::exportItem);
    ASSERT_NE (editor->getFileChooser().getBrowser(), nullptr);
    // The suggested file name is the program's name plus the extension. Program 0 is still Alpha,
    // as the cases above removed only program 1.
    EXPECT_EQ (editor->getFileChooser().getBrowser()->getSelectedFile (0).getFileName(), "Alpha.vmpreset");
    writeScreenshot (*editor, "program-export-dialog.png");
}

TEST_F (BrowserTest, RemoveChoosesTheNeighbouringRowAsNextProgram)
{
    setBank ({ { "a", "" }, { "b", "" }, { "c", "" }, { "d", "" }, { "e", "" } });

    // Stands in for the real listener and only notes the removal. The bank therefore keeps its
    // five programs, and the rows used in the loop stay valid.
    struct Recorder : ProgramManager::Listener
    {
        void currentProgramChanged (int) override {}
        void stateChanged (juce::ValueTree) override {}
        void programChanged (int, juce::ValueTree) override {}
        void programMetadataChanged (int, juce::String, juce::String) override {}
        void newProgram() override {}
        juce::ValueTree copyProgram (int) override
        {
            return {};
        }
        void pasteProgram (juce::ValueTree) override {}
        void removeProgram (int program, int next) override
        {
            removed = { program, next };
        }
        void exportProgram (juce::ValueTree) override {}
        juce::ValueTree copyMidi (int) override
        {
            return {};
        }
        void pasteMidi (int, juce::ValueTree) override {}
        void clearMidi (int) override {}

        // No real removal has these values, so a call that never comes is noticed.
        std::pair<int, int> removed{ -1, -1 };
    };

    auto recorder = std::make_unique<Recorder>();
    // The browser is given a raw pointer, so the real listener is kept here and put back before
    // the recorder is destroyed.
    auto* delegate = browser().getListener();
    browser().setListener (recorder.get());

    // The names are already sorted, so row and program index are the same. The row below is
    // chosen, or the row above when the last one goes: 4 gives 3, 0 gives 1, 2 gives 3. The next
    // index counts programs as they were before the removal, so 3 is "d" although it moves to 2
    // afterwards.
    for (auto [row, expectedNext] : { std::pair{ 4, 3 }, std::pair{ 0, 1 }, std::pair{ 2, 3 } })
    {
        browser().getProgramList().selectRow (row);
        browser().performProgramMenuItem (row, Ids::removeItem);
        EXPECT_EQ (recorder->removed, (std::pair<int, int>{ row, expectedNext })) << row;
    }

    browser().setListener (delegate);
}

TEST_F (BrowserTest, ClipboardsSurviveClosingOneOfTwoEditors)
{
    setBank ({ { "Keep me", "" }, { "Other", "" } });
    // Both windows belong to the same processor.
    auto second = openEditor();

    browser().performProgramMenuItem (0, Ids::copyItem);
    browser().performProgramMenuItem (0, Ids::copyMidiItem);
    ASSERT_TRUE (ProgramManager::programClipBoard().isValid());
    ASSERT_TRUE (ProgramManager::midiClipBoard().isValid());

    // From here until the end editor is null, so browser() and waitForCurrentProgram, which go
    // through it, must not be called. waitForProcessor reads only the rig and still works.
    editor.reset();

    // The second window offers what the first one copied, so the clipboard belongs to neither of
    // them.
    EXPECT_EQ (describeMenu (second->getProgramBrowser().createProgramMenu (1))[3], "3 Paste \"Keep me\"");
    second->getProgramBrowser().performProgramMenuItem (1, Ids::pasteItem);
    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { auto bank = state.getChildWithName (ids::presets);
                                     return bank.getNumChildren() == 3 && bank.getChild (2)[ids::name] == "Keep me"; }));
    EXPECT_TRUE (ProgramManager::midiClipBoard().isValid());

    // Hands the window to the fixture, whose destructor closes it before it empties the
    // clipboards.
    editor = std::move (second);
}

TEST_F (BrowserTest, FollowsTheCurrentProgramIntoItsCategoryWhileACategoryIsShown)
{
    setBank ({ { "Pad one", "Pad" }, { "Pad two", "Pad" }, { "Lead one", "Lead" } });
    auto& categories = browser().getCategoryList();
    // Calling the listener asks for a program without touching a row, so the selection seen
    // afterwards comes from the browser following the change.
    auto& delegate = *browser().getListener();

    // While "All" is shown the category list stays where it is.
    delegate.currentProgramChanged (2);
    ASSERT_TRUE (waitForCurrentProgram (2));
    EXPECT_EQ (categories.getSelectedRow (0), 0);
    EXPECT_EQ (browser().getProgramModel().programOfRow (browser().getProgramList().getSelectedRow (0)), 2);

    // The categories are "All", "Lead" and "Pad", so "Pad" is row 2.
    categories.selectRow (2); // "Pad"
    EXPECT_EQ (browser().getProgramModel().getRows(), (std::vector<int>{ 0, 1 }));
    // The current program, 2, is a lead and not among these rows, so nothing is selected and JUCE
    // reports -1.
    EXPECT_EQ (browser().getProgramList().getSelectedRow (0), -1);

    delegate.currentProgramChanged (1);
    ASSERT_TRUE (waitForCurrentProgram (1));
    // Program 1 belongs to the category on show, so the category stays and only the row moves.
    EXPECT_EQ (categories.getSelectedRow (0), 2);
    EXPECT_EQ (browser().getProgramList().getSelectedRow (0), 1);

    // A switch made elsewhere to a program of another category takes the lists along.
    editor->getProcessorServices().setTargetProgram (2);
    ASSERT_TRUE (waitForCurrentProgram (2));
    // The row is turned into its text because the point is the category's name, not its position.
    EXPECT_EQ (browser().getCategoryModel().getText (categories.getSelectedRow (0)), "Lead");
    EXPECT_EQ (browser().getProgramModel().getRows(), (std::vector<int>{ 2 }));
    EXPECT_EQ (browser().getProgramList().getSelectedRow (0), 0);

    // The previous-program button's step selects the row above, as a click would; on the
    // first row it does nothing. Rows: Lead one (2), Pad one (0), Pad two (1).
    categories.selectRow (0);
    browser().previousProgram();
    EXPECT_EQ (browser().getProgramList().getSelectedRow (0), 0);
    // Program 1 is in the last row, 2, so one step back lands on row 1, which is program 0 and not
    // a lower program index by chance of sorting.
    delegate.currentProgramChanged (1);
    ASSERT_TRUE (waitForCurrentProgram (1));
    browser().previousProgram();
    EXPECT_TRUE (waitForCurrentProgram (0));
}

TEST_F (BrowserTest, DoubleClickOpensDetailsWhoseEditsReachTheProcessor)
{
    setBank ({ { "Alpha", "Pad" }, { "Beta", "Pad" } });
    // Taken before the clicks, since finding the point may scroll the list and runs the message
    // loop, which would come between the two clicks.
    const auto position = centreOfProgramRow (browser().getProgramModel().rowOfProgram (1));

    MouseOnPeer mouse (*editor);
    mouse.click (position, leftButton);
    mouse.click (position, leftButton);
    dispatchFor (100);

    auto* details = browser().getMetadataEditor();
    ASSERT_NE (details, nullptr);
    ASSERT_TRUE (details->isShown());
    EXPECT_EQ (details->getProgram(), 1);
    EXPECT_EQ (details->getField ("name")->getText(), "Beta");
    writeScreenshot (*editor, "program-details.png");

    // The second argument makes the field announce the change as typing would, and the short wait
    // lets that message be handled before the dialog is hidden.
    details->getField ("name")->setText ("Beta renamed", true);
    dispatchFor (50);
    details->hide();

    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return state.getChildWithName (ids::presets).getChild (1)[ids::name] == "Beta renamed"; }));
    // The new name also has to come back to the list. The row is looked up on each try because a
    // rename can change the sorting.
    EXPECT_TRUE (dispatchUntil ([&]
                                { return browser().getProgramModel().getText (browser().getProgramModel().rowOfProgram (1)) == "Beta renamed"; }));
}

TEST_F (BrowserTest, DetailsHoldTheKeys_ArrowsLeaveTheProgramsBeneath_EscapeClosesAndTheListHasTheKeysAgain)
{
    const Halvorn::Testing::ParkPointerAfterwards parking;
    setBank ({ { "Alpha", "Pad" }, { "Beta", "Pad" }, { "Gamma", "Pad" } });
    auto& model = browser().getProgramModel();
    const int row = model.rowOfProgram (1);
    // These helpers click at screen positions, unlike MouseOnPeer above, which takes the window's
    // own coordinates.
    const auto position = editor->localPointToGlobal (centreOfProgramRow (row));

    // A click gives the list the keys; a double click opens the details over it.
    Halvorn::Testing::clickAt (position);
    ASSERT_TRUE (waitForCurrentProgram (1));
    // Waits out the double-click time, so that the click above is not counted together with the
    // two that follow.
    dispatchFor (juce::MouseEvent::getDoubleClickTimeout() + 100);
    Halvorn::Testing::clickRapidly (position, 2);

    auto* details = browser().getMetadataEditor();
    ASSERT_NE (details, nullptr);
    ASSERT_TRUE (details->isShown());

    Halvorn::Testing::pressKey ("Down");
    // Nothing is supposed to happen, so there is no condition to wait for. A block and some
    // messages give a wrongly handled key the chance to show before the checks.
    rig.audioThread->waitForBlock();
    dispatchFor (50);
    EXPECT_EQ (processorCurrentProgram(), 1);
    EXPECT_EQ (browser().getProgramList().getSelectedRow (0), row);
    EXPECT_TRUE (details->isShown());

    Halvorn::Testing::pressKey ("Escape");
    EXPECT_TRUE (dispatchUntil ([&]
                                { return ! details->isVisible(); }));

    // The same key that had no effect under the dialog now moves from Beta to Gamma, which shows
    // that the list has the keyboard focus again.
    Halvorn::Testing::pressKey ("Down");
    EXPECT_TRUE (waitForCurrentProgram (model.programOfRow (row + 1)));
}

// Needs no window, since the slices come from a static function of two widths.
TEST (ProgramBrowserGlow, StretchesOnlyTheMiddleColumnOfAWideGlow)
{
    using Slices = std::vector<juce::Range<int>>;

    // A glow width and the horizontal ranges it is cut into; each range excludes its end, so
    // neighbours share a border without overlapping.
    struct Case
    {
        int glowWidth;
        Slices slices;
    };

    // The glow image is 60 pixels wide.
    const Case cases[] = {
        { 40, { { 0, 40 } } },
        { 60, { { 0, 60 } } },
        { 110, { { 0, 30 }, { 30, 80 }, { 80, 110 } } },
        { 80, { { 0, 30 }, { 30, 50 }, { 50, 80 } } },
    };

    // Up to the image's width there is one slice. Beyond it, each end keeps half the image, 30,
    // and the middle takes the rest: 110 - 60 = 50, from 30 to 80.
    for (const auto& c : cases)
        EXPECT_EQ (ProgramManager::Model::getGlowSlices (c.glowWidth, 60), c.slices) << c.glowWidth;
}
