/*
 * Tests what the program browser's delegate does to the bank: adding, copying, pasting, removing,
 * selecting, exporting and loading programs and their MIDI assignments. A test sets up a bank,
 * calls the delegate or the preset loader, and then waits, because requests are carried out by the
 * processor and the editor's own copy of the state follows later. Checks on the bank therefore
 * read the processor's state, while copies are taken from what the editor holds. The export and
 * load tests also work with real files in a temporary folder.
 */
#include "editor/programs/ProgramWindowTestUtils.h"

#include "browser/files/PresetFileActions.h"
#include "core/state/PluginState.h"
#include "editor/programs/ProgramManagerDelegate.h"
#include "TemporaryFolder.h"

using namespace Halvorn;
using namespace EditorTest;

namespace
{
using ProgramActionsTest = ProgramWindowTest;
using Delegate = VelmoraAudioProcessorEditor::ProgramManagerDelegate;

// Reaches the delegate through the listener registered with the program browser, so the tests call
// the same object the browser does.
Delegate& delegateOf (VelmoraAudioProcessorEditor& editor)
{
    auto* delegate = dynamic_cast<Delegate*> (editor.getProgramBrowser().getListener());
    jassert (delegate != nullptr);
    return *delegate;
}

// A missing node gives an invalid tree, which has no children, so a count of 0 does not prove that
// the controllers node exists. Check isValid() for that.
juce::ValueTree controllersOf (const juce::ValueTree& program)
{
    return program.getChildWithName (ids::midi).getChildWithName (ids::controllers);
}

/** A "midi" tree in which controller source drives parameter over 0..1. */
juce::ValueTree midiAssigning (int source, int parameter)
{
    juce::ValueTree entry (ids::entry);
    entry.setProperty (ids::tag, parameter, nullptr);
    entry.setProperty (ids::min, 0.0f, nullptr);
    entry.setProperty (ids::max, 1.0f, nullptr);
    juce::ValueTree controller (ids::controller);
    controller.setProperty (ids::tag, source, nullptr);
    controller.appendChild (entry, nullptr);
    juce::ValueTree controllers (ids::controllers);
    controllers.appendChild (controller, nullptr);
    juce::ValueTree midi (ids::midi);
    midi.appendChild (controllers, nullptr);
    return midi;
}

// Gives a test its own folder and deletes it with its contents when the test ends, including when
// a failed ASSERT returns early.
class TemporaryFolder
{
public:
    ~TemporaryFolder()
    {
        folder.deleteRecursively();
    }

    const juce::File folder = VelmoraTest::makeUniqueTemporaryFolder ("velmora-export");
};
}

TEST_F (ProgramActionsTest, TwoQuickNewProgramsLandInOrderAndTheSecondIsSelected)
{
    setBank ({ { "One", "" }, { "Two", "" } });
    auto& delegate = delegateOf (*editor);

    // The audio thread is held inside its queue while both requests are made, so neither
    // can run before the other has been asked for.
    std::atomic<bool> holdAudio{ true };
    // The lambda refers to a local variable, so it must have been let go before the test returns.
    rig.processor->audioQueue.queue ([&holdAudio]
                                     { while (holdAudio.load())
                                          juce::Thread::sleep (1); });
    delegate.newProgram();
    // Copies "One" while the new program is still waiting, so the expected bank is One, Two, Init,
    // One.
    delegate.pasteProgram (delegate.copyProgram (0));
    // Must come before the waits below, since neither request can run while the audio thread is
    // held.
    holdAudio = false;

    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { auto bank = state.getChildWithName (ids::presets);
                                     return bank.getNumChildren() == 4; }));
    EXPECT_TRUE (waitForCurrentProgram (3));

    const auto bank = processorPrograms();
    EXPECT_EQ (bank.getChild (2)[ids::name].toString(), "Init");
    EXPECT_EQ (bank.getChild (3)[ids::name].toString(), "One");
    EXPECT_EQ (controllersOf (bank.getChild (2)).getNumChildren(), 0);
    // The list's row number is turned into a program index first, as the two need not be equal.
    EXPECT_EQ (browser().getProgramModel().programOfRow (browser().getProgramList().getSelectedRow (0)), 3);
}

TEST_F (ProgramActionsTest, CopiesAreIndependentAndPasteCanBeRepeated)
{
    setBank ({ { "Source", "" } });
    auto& delegate = delegateOf (*editor);

    const auto copied = delegate.copyProgram (0);
    ASSERT_TRUE (copied.isValid());
    EXPECT_NE (copied, editor->getEditorState().getProgramTree (0)); // a copy, not a second reference
    // The bank holds one program, so index 7 is out of range and gives an invalid tree.
    EXPECT_FALSE (delegate.copyProgram (7).isValid());
    EXPECT_FALSE (delegate.copyMidi (7).isValid());

    // Renaming the source afterwards does not change what is pasted.
    rig.processor->setProgramMetadata (0, "name", "Renamed");
    // Waits until the rename has reached the editor's state, so the pastes below really happen
    // after the source has changed.
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getEditorState().getProgramMetadata (0, "name") == "Renamed"; }));

    for (int i = 0; i < 3; ++i)
        delegate.pasteProgram (copied);

    // An empty clipboard adds nothing: one source and three pastes make the 4 programs waited for.
    delegate.pasteProgram ({});
    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return state.getChildWithName (ids::presets).getNumChildren() == 4; }));
    const auto bank = processorPrograms();

    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ (bank.getChild (i)[ids::name].toString(), "Source") << i;

    EXPECT_EQ (copied[ids::name].toString(), "Source");
    // A tree can have only one parent. If a paste had inserted the copy itself, it would now
    // belong to the bank and could not be pasted again.
    EXPECT_EQ (copied.getParent(), juce::ValueTree());
}

TEST_F (ProgramActionsTest, MidiPasteReplacesTheNodeInPlaceAndClearKeepsTheNodes)
{
    setBank ({ { "First", "" }, { "Second", "" }, { "Third", "" } });
    auto& delegate = delegateOf (*editor);

    // Program 0's "midi" node is not its last child.
    {
        auto state = processorState();
        // With a child after "midi", a paste that removed the node and appended the new one would
        // change its index and be noticed.
        state.getChildWithName (ids::presets).getChild (0).appendChild (juce::ValueTree ("extra"), nullptr);
        editor->getProcessorServices().setState (state);
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return editor->getEditorState().getProgramTree (0).getChildWithName ("extra").isValid(); }));
    }

    const auto first = editor->getEditorState().getProgramTree (0);
    // Remembered before the pastes, to be compared with the node's index afterwards.
    const int midiPosition = first.indexOf (first.getChildWithName (ids::midi));

    // Two pastes before a block: both programs get the assignments. Empty or incomplete
    // clipboards paste nothing.
    delegate.pasteMidi (0, midiAssigning (7, 5));
    delegate.pasteMidi (1, midiAssigning (7, 5));
    delegate.pasteMidi (2, {});
    delegate.pasteMidi (2, juce::ValueTree (ids::midi));
    // Index 9 is beyond the three programs, and this paste must neither add a program nor change
    // one.
    delegate.pasteMidi (9, midiAssigning (7, 5));

    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { auto bank = state.getChildWithName (ids::presets);
                                     return controllersOf (bank.getChild (0)).getNumChildren() == 1
                                            && controllersOf (bank.getChild (1)).getNumChildren() == 1; }));
    auto bank = processorPrograms();
    EXPECT_EQ (bank.getNumChildren(), 3);
    EXPECT_EQ (bank.getChild (0).indexOf (bank.getChild (0).getChildWithName (ids::midi)), midiPosition);
    EXPECT_EQ (bank.getChild (0).getNumChildren(), first.getNumChildren());
    EXPECT_EQ (controllersOf (bank.getChild (2)).getNumChildren(), 0);

    // The processor has the assignments already, but the editor's tree has to show them too before
    // its MIDI is copied.
    ASSERT_TRUE (dispatchUntil ([&]
                                { return PluginState::hasMidiControls (editor->getEditorState().getProgramTree (0)); }));
    const auto copiedMidi = delegate.copyMidi (0);
    EXPECT_TRUE (PluginState::isValidMidiTree (copiedMidi));

    delegate.clearMidi (0);
    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return controllersOf (state.getChildWithName (ids::presets).getChild (0)).getNumChildren() == 0; }));
    // Clearing must empty the node, not remove it; the count of 0 above would also be met by a
    // missing node.
    EXPECT_TRUE (controllersOf (processorPrograms().getChild (0)).isValid());
    // The copy was taken before the clear and still holds its controller, so it shares no nodes
    // with the bank.
    EXPECT_EQ (copiedMidi.getChildWithName (ids::controllers).getNumChildren(), 1);
}

TEST_F (ProgramActionsTest, RemoveAndSelectionGoThroughTheProcessor)
{
    setBank ({ { "a", "" }, { "b", "" }, { "c", "" } });
    auto& delegate = delegateOf (*editor);

    delegate.currentProgramChanged (2);
    EXPECT_TRUE (waitForCurrentProgram (2));

    // The second argument is the index of the current program, "c". Removing "b" in front of it
    // moves "c" from 2 to 1, and the selection has to follow.
    delegate.removeProgram (1, 2);
    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return state.getChildWithName (ids::presets).getNumChildren() == 2; }));
    EXPECT_TRUE (waitForCurrentProgram (1));
    EXPECT_EQ (processorPrograms().getChild (1)[ids::name].toString(), "c");

    // The last program stays.
    delegate.removeProgram (0, 1);
    // Asked for when one program is left, so it must have no effect.
    delegate.removeProgram (0, 0);
    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return state.getChildWithName (ids::presets).getNumChildren() == 1; }));
    // Gives the second removal a block to run in; otherwise the count of 1 might be read before
    // that request had been handled.
    rig.audioThread->waitForBlock();
    EXPECT_EQ (processorPrograms().getNumChildren(), 1);

    delegate.programMetadataChanged (0, "category", "Keys");
    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return state.getChildWithName (ids::presets).getChild (0)[ids::category] == "Keys"; }));
}

TEST_F (ProgramActionsTest, ExportSuggestsALegalFileNameWithTheExtensionAppended)
{
    const juce::File folder ("/tmp/presets");

    struct Case
    {
        const char* name;
        const char* file;
    };

    // Characters that are not legal in a file name are dropped, and a name left with nothing
    // becomes "Untitled". The extension is appended rather than put in place of text after a dot,
    // so "Pad v1.2" keeps its ".2" and ".." gives "...vmpreset". A name that already ends with the
    // extension is not given a second one.
    const Case cases[] = {
        { "Pad v1.2", "Pad v1.2.vmpreset" },
        { "", "Untitled.vmpreset" },
        { ":/", "Untitled.vmpreset" },
        { "X.vmpreset", "X.vmpreset" },
        { "Bass: deep/low", "Bass deeplow.vmpreset" },
        { "..", "...vmpreset" },
    };

    for (const auto& c : cases)
    {
        const auto file = Delegate::suggestedExportFile (folder, c.name);
        EXPECT_EQ (file.getFileName(), c.file) << c.name;
        // A slash or ".." in a name must not move the file out of the folder.
        EXPECT_EQ (file.getParentDirectory(), folder) << c.name;
    }
}

TEST_F (ProgramActionsTest, ExportWritesTheProgramAfterAskingBeforeReplacing)
{
    TemporaryFolder temp;
    VelmoraAudioProcessorEditor::setCurrentDirectorySetting (temp.folder);
    setBank ({ { "Pad v1.2", "Pad" } });
    const auto target = temp.folder.getChildFile ("Pad v1.2.vmpreset");
    // An existing file under the suggested name makes the export ask first, and its text shows
    // later whether it was overwritten too early.
    target.replaceWithText ("old");

    auto& chooser = editor->getFileChooser();
    // An invalid program must not open the chooser.
    delegateOf (*editor).exportProgram ({});
    EXPECT_EQ (chooser.getBrowser(), nullptr);

    delegateOf (*editor).exportProgram (editor->getEditorState().getProgramTree (0).createCopy());
    ASSERT_NE (chooser.getBrowser(), nullptr);
    EXPECT_EQ (chooser.getBrowser()->getSelectedFile (0), target);
    dispatchFor (300);

    MouseOnPeer mouse (*editor);
    // The mouse works in the editor's coordinates, so the button's centre is converted from the
    // button's own.
    mouse.click (editor->getLocalPoint (&chooser.getActionButton(), chooser.getActionButton().getLocalBounds().getCentre()), leftButton);
    dispatchFor (300);

    // Nothing is written before the user agrees to replace the file.
    auto& alert = editor->getAlert();
    ASSERT_TRUE (alert.isShown());
    EXPECT_EQ (alert.getFirstButton().getButtonText(), "Replace");
    EXPECT_EQ (target.loadFileAsString(), "old");
    writeScreenshot (*editor, "program-export-replace.png");

    mouse.click (editor->getLocalPoint (&alert.getFirstButton(), alert.getFirstButton().getLocalBounds().getCentre()), leftButton);
    // The old text is 3 bytes long, so a size above 10 means that new content has been written.
    ASSERT_TRUE (dispatchUntil ([&]
                                { return target.getSize() > 10; }));

    // Declared after temp and so destroyed before it, which closes the file before its folder is
    // deleted.
    juce::FileInputStream in (target);
    const auto written = juce::ValueTree::readFromStream (in);
    EXPECT_EQ (written[ids::name].toString(), "Pad v1.2");
    EXPECT_TRUE (PluginState::isValidProgramTree (written));
}

TEST_F (ProgramActionsTest, APresetLoadedThroughTheWindowIsAppendedAndSelected)
{
    TemporaryFolder temp;
    setBank ({ { "First", "" }, { "Second", "" } });

    // Edits a copy, so that the new name appears in the file but not in the bank's second program.
    auto program = editor->getEditorState().getProgramTree (1).createCopy();
    program.setProperty (ids::name, "From file", nullptr);
    const auto file = temp.folder.getChildFile ("From file.vmpreset");
    ASSERT_TRUE (PluginState::write (program, file));

    LoadPresets load (editor->getPresetFileHost(), false);
    load.load (file);
    // Loading the same file again appends another program instead of replacing the first, which
    // makes 2 + 2 = 4 with the last one, index 3, selected.
    load.load (file);

    EXPECT_TRUE (waitForProcessor ([] (const juce::ValueTree& state)
                                   { return state.getChildWithName (ids::presets).getNumChildren() == 4; }));
    EXPECT_TRUE (waitForCurrentProgram (3));
    EXPECT_EQ (processorPrograms().getChild (2)[ids::name].toString(), "From file");
    EXPECT_EQ (processorPrograms().getChild (3)[ids::name].toString(), "From file");
    // The test never sets this directory itself, and the folder is unique to it, so the value must
    // come from loading the file.
    EXPECT_EQ (VelmoraAudioProcessorEditor::getCurrentDirectorySetting(), temp.folder);
    EXPECT_EQ (editor->getProgramLabel().getText(), "From file");
}
