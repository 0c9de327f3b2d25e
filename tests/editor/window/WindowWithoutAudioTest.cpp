// The window while the host runs no audio blocks: a standalone without a working audio
// device, a host that never started the plug-in, or one that stopped it. What the user
// does in the window still reaches the sound and comes back to the window. Mouse events go
// through the X server.

#include "browser/XServer.h"
#include "core/state/StateTreeIds.h"
#include "editor/WindowTestUtils.h"
#include "editor/window/ProcessorRig.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using EditorTest::dispatchUntil;
using EditorTest::WindowRig;

namespace
{
/** The two ways a host leaves the plug-in without blocks. */
struct Host
{
    // Prefixes the failure messages, to tell which host was being tried.
    const char* name;
    bool playsFirst;
};

constexpr Host hostsWithoutAudio[] = { { "never started", false }, { "stopped after playing", true } };

/** A processor as the host leaves it, with its window on screen. */
struct IdleWindow
{
    explicit IdleWindow (const Host& host)
        : rig (host.playsFirst ? WindowRig::Audio::running : WindowRig::Audio::never)
    {
        // The display is prepared before the first window is created on it.
        Testing::prepareTestDisplay();
        editor = rig.createEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);

        if (host.playsFirst)
        {
            // Waits for a complete block with the window already open, so that this host really
            // has played before its audio stops.
            rig.audioThread->waitForBlock();
            rig.stopAudio();
        }

        // The window hears the values the parameters hold before the user touches it.
        EditorTest::dispatchFor (100);
        // The knob and its text follow the parameter through dispatched messages. Waiting for both
        // gives the tests a settled starting point; otherwise a late initial update could pass for
        // the result of the user's action.
        dispatchUntil ([this]
                       { auto* display = editor->getDisplay (kLpfResonance);
                         const float value = rig.parameter (kLpfResonance).getValue();
                         return editor->getControl (kLpfResonance)->getValue() == value
                                && display->getText() == editor->getStringConvert (kLpfResonance)->convert (value); });
    }

    juce::Point<int> screenCentreOfControl (int index)
    {
        // The control is reached through its own interface, so it is cast to a component to get
        // screen coordinates, which the mouse helpers work in.
        return dynamic_cast<juce::Component*> (editor->getControl (index))->getScreenBounds().getCentre();
    }

    const Testing::ParkPointerAfterwards parking;
    WindowRig rig;
    // Declared after rig, so the editor is destroyed first, while the processor it refers to still
    // exists.
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;
};
}

TEST (WindowWithoutAudio, ADraggedKnobChangesItsValueTextAndTheParameter_AndTheHostHearsTheGesture)
{
    for (const auto& host : hostsWithoutAudio)
    {
        IdleWindow window (host);
        auto& editor = *window.editor;
        auto& parameter = window.rig.parameter (kLpfResonance);
        auto* display = editor.getDisplay (kLpfResonance);
        const auto textBefore = display->getText();
        const float valueBefore = parameter.getValue();
        // Drops whatever was logged while the window opened, so the gesture lines checked below
        // come from this drag.
        window.rig.takeHostLog();

        const auto centre = window.screenCentreOfControl (kLpfResonance);
        Testing::pressAt (centre);
        // Screen y grows downwards, so this drags the knob 30 pixels up.
        Testing::moveMouseTo (centre - juce::Point<int> (0, 30));
        Testing::releaseMouse();
        EditorTest::dispatchFor (50);

        const float turnedTo = editor.getControl (kLpfResonance)->getValue();
        // Without this check a knob that never moved would pass the parameter comparison below,
        // since the old value would equal itself.
        ASSERT_NE (turnedTo, valueBefore) << host.name << ": the knob turns";

        EXPECT_TRUE (dispatchUntil ([&]
                                    { return parameter.getValue() == turnedTo && display->getText() != textBefore; }))
            << host.name << ": the value text still reads " << display->getText() << ", the parameter holds " << parameter.getValue() << " of " << turnedTo;
        EXPECT_EQ (display->getText(), editor.getStringConvert (kLpfResonance)->convert (turnedTo)) << host.name;

        // Each take empties the host's log, and "begin" and "end" may turn up in different polls,
        // so the lines are gathered across them.
        juce::StringArray heard;
        EXPECT_TRUE (dispatchUntil ([&]
                                    { heard.addArray (window.rig.takeHostLog());
                                      return heard.contains ("begin " + juce::String (kLpfResonance)) && heard.contains ("end " + juce::String (kLpfResonance)); }))
            << host.name << ": " << heard.joinIntoString (" | ");
    }
}

TEST (WindowWithoutAudio, AProgramChosenInTheBrowserShowsItsNameInTheHeaderAndLoadsItsValues)
{
    for (const auto& host : hostsWithoutAudio)
    {
        IdleWindow window (host);
        auto& editor = *window.editor;
        auto& browser = editor.getProgramBrowser();
        auto& copy = editor.getEditorState();
        auto& model = browser.getProgramModel();

        const int before = copy.getCurrentProgramIndex();
        // Picks the row three further down, wrapping at the end: from row 8 of 10, (8 + 3) % 10
        // gives row 1. With three rows it would land on the same row again, which the name check
        // below catches.
        const int row = (model.rowOfProgram (before) + 3) % model.getNumRows();
        const int program = model.programOfRow (row);
        const auto name = copy.getProgramMetadata (program, "name");
        // If both names were equal, the header check would succeed without any program change.
        ASSERT_NE (name, copy.getProgramMetadata (before, "name"));

        auto& list = browser.getProgramList();
        // The row has to be scrolled into view before its rectangle is a place the mouse can
        // click; the short dispatch lets the list lay itself out first.
        list.scrollToEnsureRowIsOnscreen (row);
        EditorTest::dispatchFor (20);
        Testing::clickAt (list.localPointToGlobal (list.getRowPosition (row, true).getCentre()));
        EXPECT_EQ (list.getSelectedRow (0), row) << host.name;

        EXPECT_TRUE (dispatchUntil ([&]
                                    { return editor.getProgramLabel().getText() == name; }))
            << host.name << ": the header still reads " << editor.getProgramLabel().getText();
        EXPECT_EQ ((int) window.rig.processor->state.copyState()[StateTreeIds::currentProgramIndex], program) << host.name;

        // Compares the parameters below kMasterLevel with the values stored in the program;
        // kMasterLevel and those after it are left out.
        for (int i = 0; i < kMasterLevel; ++i)
            EXPECT_EQ (window.rig.parameter (i).getValue(), copy.getProgramParameterValue (program, i)) << host.name << ", parameter " << i;
    }
}
