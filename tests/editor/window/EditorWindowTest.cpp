#include "editor/WindowTestUtils.h"
#include "editor/menus/MidiLearnMenu.h"
#include "editor/window/ParameterListRow.h"
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "editor/window/ProcessorRig.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using EditorTest::dispatchUntil;

namespace
{
/** A window on screen over a processor whose blocks run on their own thread. */
class EditorWindowTest : public ::testing::Test
{
protected:
    EditorWindowTest()
    {
        editor = rig.createEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle();
    }

    ~EditorWindowTest() override
    {
        editor.reset();
    }

    /** Lets "Audio" run what was posted and the message thread what came back. */
    void settle()
    {
        rig.audioThread->waitForBlock();
        EditorTest::dispatchFor (30);
    }

    juce::Point<int> centreOf (int index)
    {
        auto* row = dynamic_cast<juce::Component*> (editor->getControl (index));
        return editor->getLocalPoint (row, row->getLocalBounds().getCentre());
    }

    EditorTest::WindowRig rig;
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;
};
}

TEST_F (EditorWindowTest, Construction_ShowsProgramNameAndEveryParameterWithItsValue)
{
    EXPECT_EQ (editor->getName(), "Velmora Editor");
    EXPECT_EQ (editor->getWidth(), 865);
    EXPECT_EQ (editor->getHeight(), 555);
    EXPECT_EQ (editor->getProgramLabel().getText(), rig.state().getProgramMetadata (0, "name"));

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* row = dynamic_cast<ParameterListRow*> (editor->getControl (i));
        ASSERT_NE (row, nullptr) << i;
        EXPECT_EQ (row->getName(), juce::String (getParameterHostName (i))) << i;
        EXPECT_EQ (row->getValue(), rig.parameter (i).getValue()) << i;
        EXPECT_EQ (row->getDefaultValue(), rig.processor->controlDefaults[i]) << i;
        if (row->isVisible())
        {
            EXPECT_TRUE (editor->getLocalBounds().contains (editor->getLocalArea (row, row->getLocalBounds()))) << i;
        }
    }

    EXPECT_EQ (editor->getControl (kNumParameters), nullptr);
    EXPECT_EQ (editor->getParameter (kNumParameters), 0.0f);
    EXPECT_EQ (editor->getParameter (-1), 0.0f);
    EXPECT_EQ (editor->getSampleRate(), 44100.0f);
}

TEST_F (EditorWindowTest, DragOnARow_ReachesHostParameterAndCopyInOrder)
{
    const int index = kLpfResonance;
    const float before = 0.25f;
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.parameter (index).setValue (before); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getControl (index)->getValue() == before; }));
    const auto start = centreOf (index);
    EditorTest::MouseOnPeer mouse (*editor);
    rig.takeHostLog();

    mouse.press (start, EditorTest::leftButton);
    settle();
    mouse.dragTo (start.translated (0, -10), EditorTest::leftButton);
    settle();
    mouse.dragTo (start.translated (0, -20), EditorTest::leftButton);
    mouse.release (start.translated (0, -20));
    settle();

    const float after = editor->getControl (index)->getValue();
    EXPECT_NEAR (after, before + 0.2f, 1.0e-4f);

    const auto log = rig.takeHostLog();
    const juce::StringArray expected{ "value 20 " + juce::String (before),
                                      "begin 20",
                                      "value 20 " + juce::String (before + 0.1f),
                                      "value 20 " + juce::String (after),
                                      "end 20" };
    EXPECT_EQ (log.joinIntoString (" | "), expected.joinIntoString (" | "));

    ASSERT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == after; }));
    ASSERT_TRUE (dispatchUntil ([&]
                                { auto& copy = editor->getEditorState();
                                  return copy.getProgramParameterValue (copy.getCurrentProgramIndex(), index) == after; }));
}

TEST_F (EditorWindowTest, ControlClick_ResetsToDefault_RightClick_OpensMidiLearnMenuWithoutEditing)
{
    const int index = kOscPhase;
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.parameter (index).setValue (0.9f); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getControl (index)->getValue() == 0.9f; }));
    rig.takeHostLog();
    EditorTest::MouseOnPeer mouse (*editor);

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().getMidiControl().assign (1, index, 0.0f, 1.0f); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return ! MidiLearnMenu::getAssignedSources (editor->getEditorState().getMidiControl(), index).empty(); }));
    mouse.click (centreOf (index), EditorTest::rightButton);
    EXPECT_EQ (editor->getControl (index)->getValue(), 0.9f);

    // The menu is a window of its own on the desktop.
    juce::Component* menuWindow = nullptr;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i) != editor.get())
            menuWindow = desktop.getComponent (i);

    ASSERT_NE (menuWindow, nullptr);
    EditorTest::writeScreenshot (*menuWindow, "editor-midi-learn-menu.png");

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the right button opens the MIDI-learn menu";
    settle();
    EXPECT_TRUE (rig.takeHostLog().isEmpty());

    mouse.click (centreOf (index), EditorTest::ctrlLeftButton);
    settle();
    const float defaultValue = rig.processor->controlDefaults[index];
    EXPECT_EQ (editor->getControl (index)->getValue(), defaultValue);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    const juce::StringArray expected{ "value 1 0.9", "value 1 " + juce::String (defaultValue), "begin 1", "end 1" };
    EXPECT_EQ (rig.takeHostLog().joinIntoString (" | "), expected.joinIntoString (" | "));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == defaultValue; }));
}

TEST_F (EditorWindowTest, ProcessorChanges_ReachTheCopyAndTheWindow)
{
    auto& copy = editor->getEditorState();

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().setCurrentProgramIndex (5); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return copy.getCurrentProgramIndex() == 5; }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getProgramLabel().getText() == rig.state().getProgramMetadata (5, "name"); }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getControl (kOscWave)->getValue() == rig.parameter (kOscWave).getValue(); }));

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().getMidiControl().assign (74, kLpfCutoffPitchLevel, 0.0f, 1.0f); });
    EXPECT_TRUE (dispatchUntil ([&]
                                { return MidiLearnMenu::getAssignedSources (copy.getMidiControl(), kLpfCutoffPitchLevel) == std::vector<int>{ 74 }; }));

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().setProgramMetadata (5, "name", "Renamed"); });
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getProgramLabel().getText() == "Renamed"; }));

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().setProgramMetadata (6, "name", "Elsewhere"); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return copy.getProgramMetadata (6, "name") == "Elsewhere"; }));
    EXPECT_EQ (editor->getProgramLabel().getText(), "Renamed");

    auto restored = PluginProcessorState::createState (VelmoraPresetProvider());
    restored.setProperty ("currentProgramIndex", 9, nullptr);
    restored.getChildWithName ("presets").getChild (9).setProperty ("name", "Restored", nullptr);
    editor->setEnabled (false);
    rig.state().setState (restored);
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getProgramLabel().getText() == "Restored"; }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->isEnabled(); }))
        << "a new state ends the busy phase";
    EXPECT_EQ (copy.getCurrentProgramIndex(), 9);
    EXPECT_TRUE (MidiLearnMenu::getAssignedSources (copy.getMidiControl(), kLpfCutoffPitchLevel).empty());
}

TEST_F (EditorWindowTest, TempoSyncSwitch_ShowsOneSetOfTimes)
{
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.parameter (kLfo1SyncMode).setValue (1.0f); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getControl (kLfo1SyncMode)->getValue() == 1.0f; }));
    EXPECT_FALSE (dynamic_cast<juce::Component*> (editor->getControl (kLfo1Rate))->isVisible());
    EXPECT_TRUE (dynamic_cast<juce::Component*> (editor->getControl (kLfo1SyncRate))->isVisible());

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.parameter (kLfo1SyncMode).setValue (0.999f); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getControl (kLfo1SyncMode)->getValue() == 0.999f; }));
    EXPECT_TRUE (dynamic_cast<juce::Component*> (editor->getControl (kLfo1Rate))->isVisible());
    EXPECT_FALSE (dynamic_cast<juce::Component*> (editor->getControl (kLfo1SyncRate))->isVisible());
}

TEST_F (EditorWindowTest, ClosingOneEditor_LeavesTheOthersLookAndSettings)
{
    auto& firstLook = editor->getLookAndFeel();
    auto second = rig.createEditor();
    auto third = rig.createEditor();
    auto& secondLook = second->getLookAndFeel();
    auto& thirdLook = third->getLookAndFeel();
    const auto& defaultLook = []() -> juce::LookAndFeel&
    { return juce::LookAndFeel::getDefaultLookAndFeel(); };

    EXPECT_EQ (DefaultLookAndFeel::getNumOpen(), 3);
    auto* tooltipWindow = VelmoraAudioProcessorEditor::TooltipSingleton::getWindow();
    ASSERT_NE (tooltipWindow, nullptr);
    EXPECT_EQ (tooltipWindow->getReferenceCount(), 3);
    EXPECT_EQ (&defaultLook(), &thirdLook) << "menus take the newest window's look";
    EXPECT_NE (dynamic_cast<EditorLookAndFeel*> (&firstLook), nullptr);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    VelmoraAudioProcessorEditor::setCurrentDirectorySetting (folder);

    second.reset();
    EXPECT_EQ (&defaultLook(), &thirdLook);
    EXPECT_EQ (&editor->getLookAndFeel(), &firstLook);
    EXPECT_EQ (VelmoraAudioProcessorEditor::getCurrentDirectorySetting(), folder);

    third.reset();
    EXPECT_EQ (&defaultLook(), &firstLook) << "the default passes to a window still open";
    EXPECT_EQ (VelmoraAudioProcessorEditor::TooltipSingleton::getWindow(), tooltipWindow);
    EXPECT_EQ (tooltipWindow->getReferenceCount(), 1);
    EXPECT_EQ (&editor->getLookAndFeel(), &firstLook);

    editor.reset();
    EXPECT_EQ (DefaultLookAndFeel::getNumOpen(), 0);
    EXPECT_EQ (VelmoraAudioProcessorEditor::TooltipSingleton::getWindow(), nullptr);
    EXPECT_EQ (dynamic_cast<EditorLookAndFeel*> (&defaultLook()), nullptr) << "the framework's own look is back";
    juce::ignoreUnused (secondLook);
}

TEST_F (EditorWindowTest, Screenshot_OfTheWholeWindow)
{
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().setCurrentProgramIndex (12); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getProgramLabel().getText() == rig.state().getProgramMetadata (12, "name"); }));
    settle();

    const auto file = EditorTest::writeScreenshot (*editor, "editor-window.png");
    ASSERT_TRUE (file.existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (image.getWidth(), 865);
    EXPECT_EQ (image.getHeight(), 555);
}

TEST (EditorLifetime, BuildAndDestroyWhileBlocksRun_NothingReachesADeadEditor)
{
    EditorTest::WindowRig rig;

    // Another thread keeps changing values, programs and assignments all the while; each
    // change runs at the next block and is reported to whatever editor then exists.
    struct Changer : juce::Thread
    {
        explicit Changer (EditorTest::WindowRig& rigToChange)
            : juce::Thread ("Changes")
            , rig (rigToChange)
        {
        }

        void run() override
        {
            for (int n = 0; ! threadShouldExit(); ++n)
            {
                rig.parameter (n % kNumParameters).setValue ((float) (n % 7) / 7.0f);

                if (n % 50 == 0)
                    rig.state().setCurrentProgramIndex (n / 50 % 20);

                if (n % 30 == 0)
                    rig.state().getMidiControl().assign (n / 30 % 128, n % kNumParameters, 0.0f, 1.0f);

                ++changes;

                // Under ThreadSanitizer the message thread handles each change many times
                // slower; changes coming faster than it handles them would keep its queue
                // from ever running dry.
                juce::Thread::sleep (EditorTest::isThreadSanitizerBuild() ? 20 : n % 3);
            }
        }

        EditorTest::WindowRig& rig;
        std::atomic<int> changes{ 0 };
    } changer (rig);

    changer.startThread();

    // Ten rounds already give every pairing of shown or not with 0..4 ms of messages;
    // the normal build runs each pairing four times.
    constexpr int rounds = EditorTest::isThreadSanitizerBuild() ? 10 : 40;

    for (int round = 0; round < rounds; ++round)
    {
        auto editor = rig.createEditor();

        if (round % 2 == 0)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        EditorTest::dispatchFor (round % 5);
        editor.reset();
        EditorTest::dispatchFor (1);
    }

    changer.stopThread (5000);
    rig.audioThread->waitForBlock();
    EditorTest::dispatchFor (50);
    EXPECT_GT (changer.changes.load(), 0);
}
