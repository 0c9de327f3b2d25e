/*
 * Drives a whole editor window against a processor whose blocks run on another thread, and checks
 * both directions of the link between them. A mouse or key event changes the control at once, the
 * edit reaches the parameter at a later block, and the answer comes back through the message queue
 * to the editor's copy of the state, its controls and its displays. Because of that delay the
 * tests wait with settle() or dispatchUntil(), and clear the host log with takeHostLog() before an
 * action whose begin, value and end lines they compare. The last two tests build their own rig and
 * do without the fixture.
 */
#include "browser/BrowserTestUtils.h"
#include "editor/WindowTestUtils.h"
#include "editor/menus/MidiLearnMenu.h"
#include "editor/controls/ImageControl.h"
#include "editor/controls/MicroControl.h"
#include "editor/controls/OptionControl.h"
#include "editor/layout/ControlLayout.h"
#include "core/display/EqTypes.h"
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
    // The editor goes on the desktop because a component has a window peer, and counts as showing,
    // only there. The closing settle() gives the processor's first notifications time to arrive,
    // so they do not mix with what a test does next.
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
        // Posted calls run at a block and queue their answers for the message thread, so the block
        // has to come first; the other way round the answers would stay undelivered. The dispatch
        // only gives them time to arrive, so a result that must be there is still waited for with
        // dispatchUntil().
        rig.audioThread->waitForBlock();
        EditorTest::dispatchFor (30);
    }

    /** Sets a parameter as the host or a program change would, and waits until the
        window has heard of it. */
    void setFromProcessor (int index, float value)
    {
        // An edit the window posted earlier must not land after this value.
        settle();
        rig.audioThread->runBetweenBlocks ([&]
                                           { rig.parameter (index).setValue (value); });
        settle();
        // The master level is not stored in a program, so the comparison with the current
        // program's value does not apply to it and the settle() above has to be enough. The
        // comparison is exact, with no tolerance for a value altered on the way. An ASSERT in a
        // helper leaves only the helper: a timeout is recorded as a failure while the calling test
        // runs on.
        ASSERT_TRUE (dispatchUntil ([&]
                                    { auto& copy = editor->getEditorState();
                                      return index == kMasterLevel || copy.getProgramParameterValue (copy.getCurrentProgramIndex(), index) == value; }));
    }

    /** The popup menu's window on the desktop, or nullptr when none is open. */
    juce::Component* findMenuWindow()
    {
        // Takes the first visible desktop window that is neither the fixture's editor nor a
        // tooltip window. A second editor on the desktop would be mistaken for a menu, so this
        // works only while the fixture's window is the single one shown.
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != editor.get() && window->isShowing() && dynamic_cast<juce::TooltipWindow*> (window) == nullptr)
                return window;

        return nullptr;
    }

    juce::Point<int> centreOf (int index)
    {
        // The control interface is not used as a Component directly, hence the cast. The point is
        // converted to the editor's coordinates, which the mouse helper takes. The index must be
        // that of an existing control, since the result of the cast is used without a check.
        auto* row = dynamic_cast<juce::Component*> (editor->getControl (index));
        return editor->getLocalPoint (row, row->getLocalBounds().getCentre());
    }

    EditorTest::WindowRig rig;
    std::unique_ptr<VelmoraAudioProcessorEditor> editor;
};
}

// Takes VelmoraLayout as the reference and compares every parameter's control with its entry
// there: class, name, place, value, default and the parameter it is tied to. The tag has to equal
// the parameter index.
TEST_F (EditorWindowTest, Construction_PlacesEveryControlOfItsKindOnThePanelWithTheHeader)
{
    EXPECT_EQ (editor->getName(), "Velmora Editor");
    EXPECT_EQ (editor->getWidth(), 865);
    EXPECT_EQ (editor->getHeight(), 555);
    EXPECT_EQ (editor->getProgramLabel().getText(), rig.state().getProgramMetadata (0, "name"));
    EXPECT_FALSE (editor->getProgramLabel().isEditableOnSingleClick() || editor->getProgramLabel().isEditableOnDoubleClick());

    const VelmoraLayout layout;

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* control = editor->getControl (i);
        ASSERT_NE (control, nullptr) << i;
        auto* component = dynamic_cast<juce::Component*> (control);
        const juce::String name (getParameterHostName (i));
        const auto& kind = layout.kind[i];

        if (kind == "knob")
        {
            EXPECT_NE (dynamic_cast<ImageControl*> (control), nullptr) << i;
            EXPECT_EQ (component->getName(), name + " knob");
        }
        else if (kind == "micro")
        {
            EXPECT_NE (dynamic_cast<MicroControl*> (control), nullptr) << i;
            EXPECT_EQ (component->getName(), name + " micro");
        }
        else if (kind == "switch")
        {
            EXPECT_NE (dynamic_cast<ToggleControl*> (control), nullptr) << i;
            EXPECT_EQ (component->getName(), name + " toggle");
        }
        else
        {
            // Any kind other than the three above is an option selector. Its name ends in "toggle"
            // just as a switch's does, so the class and not the name tells the two apart.
            EXPECT_NE (dynamic_cast<OptionControl*> (control), nullptr) << i;
            EXPECT_EQ (component->getName(), name + " toggle");
        }

        EXPECT_EQ (control->getTag(), i);
        EXPECT_EQ (component->getBounds(), layout.bounds[i]) << i;
        EXPECT_EQ (control->getValue(), rig.parameter (i).getValue()) << i;
        EXPECT_EQ (control->getDefaultValue(), rig.processor->controlDefaults[i]) << i;
        EXPECT_EQ (control->getParameter(), &rig.parameter (i)) << i;

        if (auto* strip = dynamic_cast<ImageControl*> (control))
        {
            EXPECT_GE (strip->getNumFrames(), 2) << i << ": every strip holds whole frames";
        }

        auto* display = editor->getDisplay (i);

        // Only knobs have a separate value display, and kOscWave is the one knob without; for the
        // rest getDisplay() has to return null.
        if (kind == "knob" && i != kOscWave)
        {
            ASSERT_NE (display, nullptr) << i;
            const auto knob = layout.bounds[i];
            // The display is 20 pixels wider than its knob, centred on it, and overlaps its last
            // two rows: a knob at x 100 with width 40 and bottom 80 gets a display at x 90, y 78,
            // 60 wide and 14 high.
            EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (knob.getX() - 10, knob.getBottom() - 2, knob.getWidth() + 20, 14)) << i;
            EXPECT_EQ (display->findColour (juce::Label::textColourId), layout.colour[i]) << i;
            EXPECT_EQ (display->getName(), name + " display");
            // The display comes directly after its own knob in the stacking order, so in the
            // overlapping rows its text is drawn over the knob.
            EXPECT_EQ (editor->getIndexOfChildComponent (display), editor->getIndexOfChildComponent (component) + 1) << i;
        }
        else
        {
            EXPECT_EQ (display, nullptr) << i;
        }
    }

    struct HeaderButton
    {
        juce::Component& button;
        int tag;
        juce::Rectangle<int> bounds;
    };

    for (const auto& header : { HeaderButton{ editor->getPreviousProgramButton(), 5000, { 555, 0, 35, 35 } },
                                HeaderButton{ editor->getNextProgramButton(), 5001, { 790, 0, 35, 35 } },
                                HeaderButton{ editor->getConfigurationButton(), 5002, { 824, 0, 35, 35 } },
                                HeaderButton{ editor->getLogoButton(), 5003, { 29, 2, 204, 32 } } })
    {
        EXPECT_EQ ((int) header.button.getProperties()["tag"], header.tag);
        EXPECT_EQ (header.button.getBounds(), header.bounds) << header.tag;
        EXPECT_TRUE (header.button.isShowing()) << header.tag;
    }

    // One past the last index gives a null control. For values, both that index and -1 give 0.
    EXPECT_EQ (editor->getControl (kNumParameters), nullptr);
    EXPECT_EQ (editor->getParameter (kNumParameters), 0.0f);
    EXPECT_EQ (editor->getParameter (-1), 0.0f);
    EXPECT_EQ (editor->getSampleRate(), 44100.0f);
}

TEST_F (EditorWindowTest, Tooltips_AreEachControlsAndSectionsHelpText)
{
    struct Tip
    {
        int index;
        const char* text;
    };

    // clang-format off
    const Tip tips[] = {
        { kOscRetrigMode, "Reset oscillator phase and modulation when a note is played." },
        { kOscPhase, "The phase separation of the oscillators" },
        { kOscMod, "The separation in the tuning of the oscillators, modulates the relative phase" },
        { kOscMultiLevel, "The level of additional oscillators" },
        { kOscMultiSpread, "Stereo separation of the oscillators" },
        { kOscLowCut, "The level of the lowest harmonic i.e. the amplitude of the fundamental frequency" },
        { kOscWave, "Sawtooth/square wave balance" },
        { kOscMass, "The amount of fine tune modulation" },
        { kOscMassRate, "The rate of the fine tune modulation" },
        { kOscMassSpread, "Adds variation to the modulation rates of the individual oscillators." },
        { kOscTrim, "The output level of the oscillator section" },
        { kPitchPorta, "Glide controls the rate at which pitch changes when successive notes are played without releasing the previous note before playing the next." },
        { kPitchOctave, "Tuning (shift for semitone precision)" },
        { kPitchBendRange, "Pitch bend depth" },
        { kPitchEnvTime, "Pitch envelope time" },
        { kPitchEnvLevel, "Pitch envelope depth up/down" },
        { kPitchLfo1Level, "LFO depth (shift for precision, turn left for inverse)" },
        { kLpfCutoffPitchLevel, "Cutoff relative to pitch (shift for octave steps)" },
        { kLpfCutoffEnvLevel, "Envelope depth (left for inverse, shift for octave steps)" },
        { kLpfCutoffLfoLevel, "LFO depth (shift for octave steps, turn left for inverse)" },
        { kLpfResonance, "Resonance at cutoff frequency" },
        { kLpfCutoffSpread, "LPF stereo spread width" },
        { kHpfCutoffPitchLevel, "Cutoff relative to pitch (shift for octave steps)" },
        { kHpfCutoffEnvLevel, "Envelope depth (shift for octave steps, turn left for inverse)" },
        { kHpfCutoffLfoLevel, "LFO depth (shift for octave steps, turn left for inverse)" },
        { kHpfResonance, "Resonance at cutoff frequency" },
        { kSpreadLfoRate, "Stereo spread modulation rate" },
        { kSpread, "Stereo spread modulation width" },
        { kLfo1SyncMode, "LFO tempo sync" },
        { kLfo1RetrigMode, "Reset LFO phase when a note is played." },
        { kLfo1Rate, "Source LFO rate (shift for precision)" },
        { kLfo1DelayTime, "Delay before modulation starts (shift for precision)" },
        { kLfo1EnvTime, "Fade in/out time after delay/hold (shift for precision)" },
        { kLfo1EnvHold, "Duration of full depth modulation (shift for precision)" },
        { kLfo1SyncRate, "Source LFO rate" },
        { kLfo1SyncDelayTime, "Delay before modulation starts (shift for precision)" },
        { kLfo1SyncEnvTime, "Fade in/out time after delay/hold (shift for precision)" },
        { kLfo1SyncEnvHold, "Duration of full depth modulation (shift for precision)" },
        { kVibraSyncMode, "Tempo sync" },
        { kVibraRetrigMode, "Reset modulator phase when a note is played." },
        { kVibraTune, "Modulation depth (shift for precision, turn left for inverse)" },
        { kVibraRate, "Modulation rate (shift for precision)" },
        { kVibraDelayTime, "Delay before modulation starts (shift for precision)" },
        { kVibraEnvTime, "Fade in/out time after delay/hold (shift for precision)" },
        { kVibraEnvHold, "Duration of full depth modulation (shift for precision)" },
        { kVibraSyncRate, "Modulation rate" },
        { kVibraSyncDelayTime, "Delay before modulation starts (shift for precision)" },
        { kVibraSyncEnvTime, "Fade in/out time after delay/hold (shift for precision)" },
        { kVibraSyncEnvHold, "Duration of full depth modulation (shift for precision)" },
        { kBleepSyncMode, "Tempo sync" },
        { kBleepRetrigMode, "Reset modulator phase when a note is played." },
        { kBleepTune, "Modulation depth (shift for precision, turn left for inverse)" },
        { kBleepRate, "Modulation rate (shift for precision)" },
        { kBleepDelayTime, "Delay before modulation starts (shift for precision)" },
        { kBleepEnvTime, "Fade in/out time after delay/hold (shift for precision)" },
        { kBleepEnvHold, "Duration of full depth modulation (shift for precision)" },
        { kBleepSyncRate, "Modulation rate" },
        { kBleepSyncDelayTime, "Delay before modulation starts (shift for precision)" },
        { kBleepSyncEnvTime, "Fade in/out time after delay/hold (shift for precision)" },
        { kBleepSyncEnvHold, "Duration of full depth modulation (shift for precision)" },
        { kAmp, "Output level of the current preset" },
        { kAmpVeloSens, "Velocity sensitivity of the current preset" },
        { kAmpLfoLevel, "LFO depth" },
        { kAmpEnvSyncMode, "Envelope tempo sync" },
        { kAmpEnvAttack, "Attack time (shift for precision)" },
        { kAmpEnvHold, "Hold time at peak (shift for precision)" },
        { kAmpEnvDecay, "Decay time (shift for precision)" },
        { kAmpEnvSustain, "Sustain level" },
        { kAmpEnvRelease, "Release time (shift for precision)" },
        { kAmpEnvSyncAttack, "Attack time (shift for precision)" },
        { kAmpEnvSyncHold, "Hold time at peak (shift for precision)" },
        { kAmpEnvSyncDecay, "Decay time (shift for precision)" },
        { kAmpEnvSyncRelease, "Release time (shift for precision)" },
        { kDrive, "Drive level" },
        { kLpfEnvSyncMode, "Envelope tempo sync" },
        { kLpfEnvAttack, "Attack time (shift for precision)" },
        { kLpfEnvHold, "Hold time at peak (shift for precision)" },
        { kLpfEnvDecay, "Decay time (shift for precision)" },
        { kLpfEnvSustain, "Sustain level" },
        { kLpfEnvRelease, "Release time (shift for precision)" },
        { kLpfEnvSyncAttack, "Attack time (shift for precision)" },
        { kLpfEnvSyncHold, "Hold time at peak (shift for precision)" },
        { kLpfEnvSyncDecay, "Decay time (shift for precision)" },
        { kLpfEnvSyncRelease, "Release time (shift for precision)" },
        { kHpfEnvSyncMode, "Envelope tempo sync" },
        { kHpfEnvAttack, "Attack time (shift for precision)" },
        { kHpfEnvHold, "Hold time at peak (shift for precision)" },
        { kHpfEnvDecay, "Decay time (shift for precision)" },
        { kHpfEnvSustain, "Sustain level" },
        { kHpfEnvRelease, "Release time (shift for precision)" },
        { kHpfEnvSyncAttack, "Attack time (shift for precision)" },
        { kHpfEnvSyncHold, "Hold time at peak (shift for precision)" },
        { kHpfEnvSyncDecay, "Decay time (shift for precision)" },
        { kHpfEnvSyncRelease, "Release time (shift for precision)" },
        { kPhaserDepth, "Mix level" },
        { kPhaserRate, "Sweep rate" },
        { kPhaserRangeMin, "Sweep range minimum frequency" },
        { kPhaserRangeMax, "Sweep range maximum frequency" },
        { kPhaserFeedback, "Feedback level" },
        { kDelaySyncMode, "Delay tempo sync" },
        { kHpfDelayMix, "HPF delay send level" },
        { kHpfDelayFeedback, "HPF delay feedback level" },
        { kHpfDelayCutoff, "HPF cutoff relative to pitch" },
        { kBpfDelayMix, "BPF delay send level" },
        { kBpfDelayFeedback, "BPF delay feedback level" },
        { kBpfDelayCutoff, "BPF cutoff relative to pitch" },
        { kMasterLevel, "Master level" },
    };
    // clang-format on

    std::array<juce::String, kNumParameters> expected;

    // Parameters missing from the table keep an empty string, so the comparison below also demands
    // that their controls have no tooltip.
    for (const auto& tip : tips)
        expected[(size_t) tip.index] = tip.text;

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (editor->getControl (i))->getTooltip(), expected[(size_t) i]) << i;

    EXPECT_EQ (editor->getConfigurationButton().getTooltip(), "Configuration menu provides preset management, import and export");

    // The help areas lie over the section captions, above the controls: the spread
    // section's area takes the top row of the spread rate's control.
    const juce::Rectangle<int> helpBounds[] = { { 35, 50, 60, 25 }, { 230, 50, 60, 20 }, { 235, 205, 50, 20 }, { 340, 235, 60, 25 }, { 140, 285, 75, 25 }, { 35, 285, 95, 30 }, { 5, 405, 25, 60 }, { 5, 485, 25, 60 }, { 565, 180, 70, 25 }, { 740, 180, 50, 25 }, { 565, 415, 60, 20 }, { 750, 415, 90, 20 } };

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (editor->getHelpArea (i).getBounds(), helpBounds[i]) << i;
        EXPECT_TRUE (editor->getHelpArea (i).getTooltip().isNotEmpty()) << i;
    }

    EXPECT_TRUE (editor->getHelpArea (0).getTooltip().startsWith ("Waveform, low cut and trim parameters"));
    EXPECT_TRUE (editor->getHelpArea (0).getTooltip().contains ("oscillator.\n\nThe multi section"));
    // Area 5 spans x 35 to 129 and y 285 to 314, so the point tested lies in its bottom row, the
    // one it shares with a control.
    EXPECT_EQ (editor->getComponentAt (100, 314), &editor->getHelpArea (5));

    auto* tooltipWindow = VelmoraAudioProcessorEditor::TooltipSingleton::getWindow();
    ASSERT_NE (tooltipWindow, nullptr);
}

TEST_F (EditorWindowTest, TooltipWindow_ShowsATipInThePluginsLook)
{
    auto* tooltipWindow = VelmoraAudioProcessorEditor::TooltipSingleton::getWindow();
    ASSERT_NE (tooltipWindow, nullptr);
    auto* control = dynamic_cast<juce::Component*> (editor->getControl (kLpfResonance));

    // What the window asks of the component under a resting pointer (the framework shows
    // tips only while the process has the focus, which test windows are not given, so the
    // tip is shown by hand at the place the pointer would be).
    const auto tip = dynamic_cast<juce::TooltipClient*> (control)->getTooltip();
    EXPECT_EQ (tip, "Resonance at cutoff frequency");
    tooltipWindow->displayTip (control->getScreenBounds().getCentre(), tip);
    EXPECT_TRUE (tooltipWindow->isVisible());
    // The background colour below has an alpha of 0xd9, about 85 percent, so what lies behind the
    // tip has to shine through. A component marked opaque promises to fill its whole area and
    // would not let that happen.
    EXPECT_FALSE (tooltipWindow->isOpaque());
    EXPECT_EQ (tooltipWindow->findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xd9000c19)) << "the plug-in's own look";
    EXPECT_EQ (tooltipWindow->findColour (juce::TooltipWindow::textColourId), juce::Colour (0xffdbe3f0));
    EditorTest::writeScreenshot (*tooltipWindow, "editor-tooltip.png");
    tooltipWindow->hideTip();
}

TEST_F (EditorWindowTest, ProgramLabel_AnyPressAsksForTheProgramMenuAndNoneEditsTheName)
{
    struct Recorder : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override
        {
            messages.add (message);
        }

        juce::StringArray messages;
    } recorder;

    auto& label = const_cast<VelmoraAudioProcessorEditor::BrowserLabel&> (editor->getProgramLabel());
    label.addActionListener (&recorder);
    const auto text = label.getText();
    const auto centre = editor->getLocalPoint (&label, label.getLocalBounds().getCentre());
    EditorTest::MouseOnPeer mouse (*editor);

    for (const auto& mods : { EditorTest::leftButton, EditorTest::rightButton, EditorTest::ctrlLeftButton })
        mouse.click (centre, mods);

    // Two clicks at the same place in quick succession count as a double click, which on an
    // editable label would open the text editor. Each still has to give its own message, hence
    // five in all: three with different buttons and these two.
    mouse.click (centre, EditorTest::leftButton);
    mouse.click (centre, EditorTest::leftButton);
    settle();
    // The recorder is a local object, so it is taken off before the test ends, but only after
    // settle() has given queued messages the time to reach it.
    label.removeActionListener (&recorder);

    juce::StringArray expected;

    for (int i = 0; i < 5; ++i)
        expected.add ("BrowserLabelClicked");

    EXPECT_EQ (recorder.messages, expected);
    EXPECT_FALSE (label.isBeingEdited()) << "a double click opens no text editor";
    EXPECT_EQ (label.getText(), text);
}

TEST_F (EditorWindowTest, BusyOverlay_CoversTheWholeWindowAndTakesItsPresses)
{
    auto& overlay = editor->getBusyOverlay();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (editor->getIndexOfChildComponent (&overlay), editor->getNumChildComponents() - 1) << "above every other child";
    EXPECT_EQ (overlay.getBounds(), editor->getLocalBounds());

    const int index = kLpfResonance;
    setFromProcessor (index, 0.5f);
    // Showing the overlay twice has to be the same as showing it once: a single new state is
    // enough to end the busy phase further down.
    overlay.setVisible (true);
    overlay.setVisible (true);
    EditorTest::dispatchFor (120);
    EditorTest::writeScreenshot (*editor, "editor-busy.png");

    EditorTest::MouseOnPeer mouse (*editor);
    // Without the overlay, the drag of 30 pixels would take the knob from 0.5 to 0.8, since 100
    // pixels span the range.
    const auto start = centreOf (index);
    mouse.press (start, EditorTest::leftButton);
    mouse.dragTo (start.translated (0, -30), EditorTest::leftButton);
    mouse.release (start.translated (0, -30));
    EXPECT_EQ (editor->getControl (index)->getValue(), 0.5f) << "nothing beneath the overlay can be edited";

    // A new state ends the busy phase.
    rig.state().setState (rig.state().copyState());
    // The state put back is a copy of the present one, so its contents bring nothing new; the
    // arrival alone has to hide the overlay.
    EXPECT_TRUE (dispatchUntil ([&]
                                { return ! overlay.isVisible(); }));
}

TEST_F (EditorWindowTest, DragUp100Pixels_TakesAKnobAcrossItsRange_HostHearsBeginValuesEnd)
{
    const int index = kLpfResonance;
    setFromProcessor (index, 0.0f);
    const auto start = centreOf (index);
    EditorTest::MouseOnPeer mouse (*editor);
    rig.takeHostLog();

    mouse.press (start, EditorTest::leftButton);
    settle();
    mouse.dragTo (start.translated (0, -100), EditorTest::leftButton);
    mouse.release (start.translated (0, -100));
    settle();

    EXPECT_EQ (editor->getControl (index)->getValue(), 1.0f);
    // 20 is the index of kLpfResonance. A gesture first repeats the value the control has, here 0,
    // and the jump of 100 pixels in one mouse event gives a single further value.
    const juce::StringArray expected{ "begin 20", "value 20 0", "value 20 1", "end 20" };
    EXPECT_EQ (rig.takeHostLog().joinIntoString (" | "), expected.joinIntoString (" | "));

    // The parameter takes the value at the next block and tells the display.
    ASSERT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == 1.0f; }));
    ASSERT_TRUE (dispatchUntil ([&]
                                { auto& copy = editor->getEditorState();
                                  return copy.getProgramParameterValue (copy.getCurrentProgramIndex(), index) == 1.0f; }));
    EXPECT_EQ (editor->getDisplay (index)->getText(), editor->getStringConvert (index)->convert (1.0f));
}

TEST_F (EditorWindowTest, DragPastTheEnd_TellsTheHostTheEndValueOnce)
{
    const int index = kLpfResonance;
    setFromProcessor (index, 0.9f);
    const auto start = centreOf (index);
    EditorTest::MouseOnPeer mouse (*editor);
    rig.takeHostLog();

    mouse.press (start, EditorTest::leftButton);

    // From 0.9 the first step of 20 pixels would give 1.1 and is held at 1. The next three stay
    // there and must add no further end values to the log.
    for (const int dy : { -20, -40, -60, -80 })
        mouse.dragTo (start.translated (0, dy), EditorTest::leftButton);

    EXPECT_EQ (editor->getControl (index)->getValue(), 1.0f);

    // Turning back leaves the end at once.
    mouse.dragTo (start.translated (0, -70), EditorTest::leftButton);
    mouse.release (start.translated (0, -70));
    settle();
    // The way back has to count from the pointer's last position and not from the press: 70 pixels
    // above the start would still be past the end, at 0.9 + 0.7, yet turning ten pixels down from
    // the highest point has to lower the value.
    EXPECT_LT (editor->getControl (index)->getValue(), 1.0f);

    const auto log = rig.takeHostLog();
    const auto described = log.joinIntoString (" | ");
    int endValues = 0;

    for (const auto& line : log)
        endValues += line == "value 20 1" ? 1 : 0;

    EXPECT_EQ (endValues, 1) << described;
    EXPECT_EQ (log[0], "begin 20") << described;
    // With the lines begin, value 0.9, value 1, the value back from it and end, the size is 5 and
    // the end value sits at index 2, which leaves 3.
    EXPECT_EQ (log.size() - log.indexOf ("value 20 1"), 3) << "the end value, the one back from it, the end: " << described;
    EXPECT_EQ (log[log.size() - 1], "end 20") << described;
}

// A host treats a parameter as held between begin and end, so a window that goes away has to close
// what it opened. Two ways of holding a gesture are tried, a pressed knob and an open menu, and
// then a fresh window shows that nothing of them carries over.
TEST_F (EditorWindowTest, ClosingTheWindow_EndsEveryGestureItBegan)
{
    const auto reopen = [this]
    {
        editor = rig.createEditor();
        editor->addToDesktop (0);
        editor->setVisible (true);
        settle();
    };

    // A knob still held when the window closes.
    {
        EditorTest::MouseOnPeer mouse (*editor);
        rig.takeHostLog();
        mouse.press (centreOf (kLpfResonance), EditorTest::leftButton);
        mouse.dragTo (centreOf (kLpfResonance).translated (0, -10), EditorTest::leftButton);
        settle();
        // The mouse button is not released in this block, so the end in the log has to come from
        // the window being destroyed.
        editor.reset();
        settle();
        const auto log = rig.takeHostLog();
        EXPECT_EQ (log[0], "begin 20");
        EXPECT_EQ (log[log.size() - 1], "end 20");
        EXPECT_EQ (rig.processor->automationManager.getGestureCount (kLpfResonance), 0);
    }

    // An option menu still open when the window closes.
    {
        reopen();
        EditorTest::MouseOnPeer mouse (*editor);
        mouse.click (centreOf (kEq1Type), EditorTest::leftButton);
        ASSERT_NE (findMenuWindow(), nullptr);
        settle();
        editor.reset();
        settle();
        const auto log = rig.takeHostLog();
        // 113 is the index of kEq1Type. The one value is the parameter's present one, which goes
        // with the begin; closing the window chooses nothing, so no second value follows.
        EXPECT_EQ (log.joinIntoString (" | "), "begin 113 | value 113 " + juce::String (rig.parameter (kEq1Type).getValue()) + " | end 113");
        EXPECT_EQ (rig.processor->automationManager.getGestureCount (kEq1Type), 0);
    }

    // The next window's gestures reach the host whole.
    reopen();
    EditorTest::MouseOnPeer mouse (*editor);
    mouse.press (centreOf (kLpfResonance), EditorTest::leftButton);
    mouse.dragTo (centreOf (kLpfResonance).translated (0, 10), EditorTest::leftButton);
    mouse.release (centreOf (kLpfResonance).translated (0, 10));
    settle();
    const auto log = rig.takeHostLog();
    EXPECT_EQ (log[0], "begin 20");
    EXPECT_EQ (log[log.size() - 1], "end 20");
}

TEST_F (EditorWindowTest, ShiftDrag_IsFineAndSnapsToTheAlternateSteps)
{
    EditorTest::MouseOnPeer mouse (*editor);
    const juce::ModifierKeys shiftLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    // A plain knob: Shift slows the drag down by its zoom factor of 25.
    setFromProcessor (kLpfResonance, 0.5f);
    auto start = centreOf (kLpfResonance);
    mouse.press (start, shiftLeft);
    mouse.dragTo (start.translated (0, -50), shiftLeft);
    mouse.release (start.translated (0, -50), juce::ModifierKeys::shiftModifier);
    // The 50 pixels are half the range; divided by 25 they move the value by 0.02, from 0.5 to
    // 0.52.
    EXPECT_NEAR (editor->getControl (kLpfResonance)->getValue(), 0.52f, 1.0e-6f);

    // A cutoff amount: no slowing down, but octave steps instead of semitones.
    struct Case
    {
        juce::ModifierKeys mods;
        float expected;
    };

    // Both drags start at 0.5 and cover the same 30 pixels. The plain one lands 0.0375 above the
    // start and the one with Shift 0.05, each on its own grid. The value is set back before each
    // pass, as a leftover from the first would shift the second.
    for (const auto& c : { Case{ EditorTest::leftButton, 0.5375f }, Case{ shiftLeft, 0.55f } })
    {
        setFromProcessor (kLpfCutoffPitchLevel, 0.5f);
        start = centreOf (kLpfCutoffPitchLevel);
        mouse.press (start, c.mods);
        mouse.dragTo (start.translated (0, -30), c.mods);
        mouse.release (start.translated (0, -30), c.mods.withoutMouseButtons());
        EXPECT_NEAR (editor->getControl (kLpfCutoffPitchLevel)->getValue(), c.expected, 1.0e-6f) << c.mods.isShiftDown();
    }

    settle();
}

TEST_F (EditorWindowTest, SwitchFlipsOnAPress_AndShowsOnOnlyAtExactlyOne)
{
    const int index = kOscRetrigMode;
    auto* toggle = dynamic_cast<ToggleControl*> (editor->getControl (index));
    ASSERT_NE (toggle, nullptr);
    EditorTest::MouseOnPeer mouse (*editor);

    struct Case
    {
        float parameterValue;
        float shown;
    };

    // Factory sounds hold values between 0 and 1, at which the engine leaves the switch off.
    for (const auto& c : { Case{ 1.0f, 1.0f }, Case{ 0.5f, 0.0f }, Case{ 0.189428f, 0.0f }, Case{ 0.0f, 0.0f } })
    {
        // The shown value is separate from the stored one: at 0.5 or 0.189428 the toggle reports 0
        // and draws frame 0, with no rounding to the nearer end.
        setFromProcessor (index, c.parameterValue);
        EXPECT_EQ (toggle->getValue(), c.shown) << c.parameterValue;
        EXPECT_EQ (toggle->getFrameIndex(), (int) c.shown) << c.parameterValue;
    }

    // Starting between the ends shows which side a switch flips from: it is shown as off at 0.5,
    // so the press takes it to 1.
    setFromProcessor (index, 0.5f);
    rig.takeHostLog();
    mouse.press (centreOf (index), EditorTest::leftButton);
    EXPECT_EQ (toggle->getValue(), 1.0f) << "flips on the press";
    mouse.release (centreOf (index));
    settle();
    // The value sent with the begin is the 0 that the switch shows and not the 0.5 that the
    // parameter holds. The change to 1 belongs to the press, and the end closes the gesture
    // without another value.
    const juce::StringArray expected{ "begin 0", "value 0 0", "value 0 1", "end 0" };
    EXPECT_EQ (rig.takeHostLog().joinIntoString (" | "), expected.joinIntoString (" | "));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == 1.0f; }));

    mouse.click (centreOf (index), EditorTest::leftButton);
    EXPECT_EQ (toggle->getValue(), 0.0f);
    EXPECT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == 0.0f; }));
}

TEST_F (EditorWindowTest, WetSwitches_ShowOnForAnyAmountAboveZero_AndAClickTurnsTheEffectOff)
{
    // The phaser and the equaliser mix their sound in by the switch's value, so any amount
    // above 0 is heard; the delay, sync and retrigger switches act only at exactly 1.
    struct Case
    {
        int index;
        float parameterValue;
        bool shownOn;
    };

    const Case cases[] = {
        { kPhaserEnable, 0.962035f, true },
        { kPhaserEnable, 0.5f, true },
        { kPhaserEnable, 0.001f, true },
        { kPhaserEnable, 0.0f, false },
        { kEqEnable, 0.962035f, true },
        { kEqEnable, 0.5f, true },
        { kEqEnable, 1.0f, true },
        { kEqEnable, 0.0f, false },
        { kDelayEnable, 0.5f, false },
        { kLfo1SyncMode, 0.5f, false },
        { kLfo1RetrigMode, 0.962035f, false },
    };

    // One row of pictures per wet value: the phaser and equaliser switches side by side.
    const float pictureValues[] = { 0.0f, 0.001f, 0.5f, 0.962035f, 1.0f };
    const auto phaserArea = dynamic_cast<juce::Component*> (editor->getControl (kPhaserEnable))->getBounds();
    const auto eqArea = dynamic_cast<juce::Component*> (editor->getControl (kEqEnable))->getBounds();
    // Two columns with a gap of 10 pixels, and one row per value, as high as the taller switch
    // plus 5 pixels. The drawing loop below advances y by the same row height, so the two have to
    // be changed together.
    juce::Image pictures (juce::Image::ARGB, phaserArea.getWidth() + eqArea.getWidth() + 10,
                          (juce::jmax (phaserArea.getHeight(), eqArea.getHeight()) + 5) * (int) std::size (pictureValues), true);

    for (const auto& c : cases)
    {
        setFromProcessor (c.index, c.parameterValue);
        auto* toggle = dynamic_cast<ToggleControl*> (editor->getControl (c.index));
        ASSERT_NE (toggle, nullptr);
        // The same 0.5 shows the phaser and the equaliser as on and the delay as off, so one
        // threshold for all switches would fail here whichever way it was chosen.
        EXPECT_EQ (toggle->getFrameIndex(), c.shownOn ? 1 : 0) << c.index << " at " << c.parameterValue;
        EXPECT_EQ (rig.parameter (c.index).getValue(), c.parameterValue) << "showing leaves the parameter as it is";
    }

    {
        juce::Graphics g (pictures);
        int y = 0;

        for (const float value : pictureValues)
        {
            setFromProcessor (kPhaserEnable, value);
            setFromProcessor (kEqEnable, value);
            g.drawImageAt (editor->createComponentSnapshot (phaserArea), 0, y);
            g.drawImageAt (editor->createComponentSnapshot (eqArea), phaserArea.getWidth() + 10, y);
            y += juce::jmax (phaserArea.getHeight(), eqArea.getHeight()) + 5;
        }
    }

    Halvorn::Testing::writeArtefact (pictures, "wet-switches-at-0-0.001-0.5-0.962-1");

    // A user hearing the phaser at a factory row's 0.962035 sees it on; a click turns it off.
    const Halvorn::Testing::ParkPointerAfterwards parking;

    for (const int index : { kPhaserEnable, kEqEnable })
    {
        // At 0.962035 the switch is shown as on, so the click has to lead to 0. A switch that acts
        // only at exactly 1 would be shown as off here, and a click would take it to 1.
        setFromProcessor (index, 0.962035f);
        rig.takeHostLog();
        Halvorn::Testing::clickOn (*dynamic_cast<juce::Component*> (editor->getControl (index)));
        EXPECT_EQ (editor->getControl (index)->getValue(), 0.0f) << index;
        EXPECT_TRUE (dispatchUntil ([&]
                                    { return rig.parameter (index).getValue() == 0.0f; }))
            << index << " holds " << rig.parameter (index).getValue();
        EXPECT_TRUE (rig.takeHostLog().contains ("value " + juce::String (index) + " 0")) << index;
    }
}

TEST_F (EditorWindowTest, EveryControl_TakesARealClickAtEveryPartOfItsArea)
{
    // Value displays, help areas and other decorations lie over parts of some controls; a
    // press anywhere on a control's area must still reach the control.
    const Halvorn::Testing::ParkPointerAfterwards parking;
    Halvorn::Testing::moveMouseTo (editor->getScreenBounds().getCentre());

    // Remembers which control received the last press. It hears the controls themselves but not
    // their children, so a press caught by a label or a help area leaves the pointer null, while
    // one caught by a neighbouring control names that neighbour.
    struct PressProbe : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& event) override
        {
            pressed = event.eventComponent;
        }

        juce::Component* pressed = nullptr;
    } probe;

    auto component = [&] (int index)
    { return dynamic_cast<juce::Component*> (editor->getControl (index)); };

    for (int i = 0; i < kNumParameters; ++i)
        component (i)->addMouseListener (&probe, false);

    juce::StringArray missed;
    std::vector<bool> tested ((size_t) kNumParameters, false);

    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();

    // Presses one point and tells whether this very control received it. The press arrives only
    // while messages are dispatched, hence the wait with its time limit; if nothing comes, the
    // probe stays null and the point counts as missed. The wait ends at the first press on any
    // control, not just the one intended.
    auto click = [&] (juce::Component& control, juce::Point<int> point)
    {
        probe.pressed = nullptr;
        Halvorn::Testing::clickWithoutWaiting (control.localPointToGlobal (point));
        dispatchUntil ([&]
                       { return probe.pressed != nullptr; },
                       300);

        // An option selector answers with its menu, which opens a moment later; its window
        // is gone again before the next press.
        if (probe.pressed != nullptr && dynamic_cast<OptionControl*> (probe.pressed) != nullptr)
        {
            EXPECT_TRUE (dispatchUntil ([&]
                                        { return findMenuWindow() != nullptr; }))
                << probe.pressed->getName();
            // A menu left open could take the next press for itself, and the control under test
            // would then be reported as missed.
            juce::PopupMenu::dismissAllActiveMenus();
            dispatchUntil ([&]
                           { return desktop.getNumComponents() <= windowsBefore; });
        }

        return probe.pressed == &control;
    };

    auto clickEveryVisibleControl = [&]
    {
        for (int i = 0; i < kNumParameters; ++i)
        {
            auto* control = component (i);

            if (tested[(size_t) i] || ! control->isVisible())
                continue;

            tested[(size_t) i] = true;
            const float valueBefore = editor->getControl (i)->getValue();
            // One pixel is taken off each side. The right and bottom edges of a rectangle lie just
            // outside it, so those corners are pulled in by one more. A control of 35 by 35 is
            // clicked at (1, 1), (33, 1), (1, 33), (33, 33) and in the middle at (17, 17).
            const auto area = control->getLocalBounds().reduced (1);
            const juce::Point<int> points[] = { area.getTopLeft(), area.getTopRight() - juce::Point<int> (1, 0),
                                                area.getBottomLeft() - juce::Point<int> (0, 1),
                                                area.getBottomRight() - juce::Point<int> (1, 1), area.getCentre() };

            for (const auto point : points)
                if (! click (*control, point))
                    missed.add (control->getName() + " at " + point.toString() + " reached " + (probe.pressed != nullptr ? probe.pressed->getName().quoted() : juce::String ("nothing")));

            // A switch left flipped goes back, so that the tempo-synced sets stay as they were;
            // the processor's answers to the presses come first.
            if (dynamic_cast<ToggleControl*> (control) != nullptr)
            {
                // Five presses flip a switch an odd number of times, so it is expected to end up
                // the other way round. Waiting comes first because a late answer to an earlier
                // press could still change the value that is compared next.
                settle();

                if (editor->getControl (i)->getValue() != valueBefore)
                    click (*control, area.getCentre());

                settle();
            }
        }
    };

    auto flipSyncSwitches = [&]
    {
        for (const auto& group : VelmoraTempoSyncGroups)
            click (*component (group.syncSwitch), component (group.syncSwitch)->getLocalBounds().getCentre());

        settle();
    };

    // One pass reaches only the controls visible at the time. Flipping the sync switches brings
    // out the other sets for the second pass, and flipping them again puts the switches back.
    clickEveryVisibleControl();
    flipSyncSwitches();
    clickEveryVisibleControl();
    flipSyncSwitches();

    EXPECT_TRUE (missed.isEmpty()) << missed.joinIntoString ("\n");
    // A control hidden in both passes would never be clicked and so never be listed as missed; the
    // count catches it.
    EXPECT_EQ (std::count (tested.begin(), tested.end(), true), kNumParameters);

    // The probe is a local object and is destroyed before the fixture's window, so the controls
    // have to let go of it here.
    for (int i = 0; i < kNumParameters; ++i)
        component (i)->removeMouseListener (&probe);

    settle();
}

TEST_F (EditorWindowTest, OptionSelector_OffersItsItems_AChoiceSetsTheValue)
{
    const int index = kEq1Type;
    auto* option = dynamic_cast<OptionControl*> (editor->getControl (index));
    ASSERT_NE (option, nullptr);
    ASSERT_EQ (option->getNumFrames(), 7);
    setFromProcessor (index, 0.0f);

    EditorTest::MouseOnPeer mouse (*editor);
    rig.takeHostLog();
    mouse.press (centreOf (index), EditorTest::leftButton);
    mouse.release (centreOf (index));
    auto* menuWindow = findMenuWindow();
    ASSERT_NE (menuWindow, nullptr) << "a press opens the menu";
    EditorTest::writeScreenshot (*menuWindow, "editor-option-menu.png");

    // Ids, ticks and texts are read from a menu built anew; the open window serves below for
    // counting the items and for the keys.
    const auto menu = option->buildMenu();
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Ids start at 1 because a popup menu returns 0 when it is dismissed. The value is 0 at
        // this point, so only the first item is ticked.
        EXPECT_EQ (item.itemID, texts.size() + 1);
        EXPECT_EQ (item.isTicked, texts.isEmpty());
        texts.add (item.text);
    }

    juce::StringArray expectedTexts;

    for (int i = 0; i < numEqTypes; ++i)
        expectedTexts.add (eq_types[i]);

    EXPECT_EQ (texts, expectedTexts);

    // Item 4 ("Notch") is picked with the keys in the menu window (the framework closes a
    // menu that a click reaches while the process lacks the focus, as test windows do).
    juce::Array<juce::Component*> shownItems;

    for (auto* child : menuWindow->getChildren())
        if (child->getBounds() != menuWindow->getLocalBounds())
            shownItems.add (child);

    EXPECT_EQ (shownItems.size(), 7) << "one item per option";
    auto* menuPeer = menuWindow->getPeer();
    ASSERT_NE (menuPeer, nullptr);

    for (int i = 0; i < 4; ++i)
        menuPeer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));

    menuPeer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([&]
                                { return ! option->isEditing(); }));

    // Item 4 has index 3, and with seven options the value is the index divided by 6: 3 / 6 = 0.5.
    EXPECT_EQ (option->getValue(), 0.5f);
    EXPECT_EQ (option->getFrameIndex(), 3);
    settle();
    // The gesture's begin reaches the host while the menu is open, before the choice.
    const juce::StringArray expected{ "begin 113", "value 113 0", "value 113 0.5", "end 113" };
    EXPECT_EQ (rig.takeHostLog().joinIntoString (" | "), expected.joinIntoString (" | "));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == 0.5f; }));

    // The frame shown is the type the engine plays: the whole part of v * 6, also for a
    // value that would round up to the next type.
    for (const float v : { 0.49f, 0.41f, 0.99f, 1.0f, 0.0f, 1.0f / 6.0f, 5.0f / 6.0f, 0.16f })
    {
        // 0.49 gives 2.94 and so frame 2, where rounding would show 3. 0.99 gives 5.94 and frame
        // 5; within the range only 1 itself reaches frame 6.
        setFromProcessor (index, v);
        EXPECT_EQ (option->getFrameIndex(), eqTypeIndex (v)) << v;
    }

    // A dismissed menu ends the gesture without a value.
    rig.takeHostLog();
    mouse.click (centreOf (index), EditorTest::leftButton);
    ASSERT_NE (findMenuWindow(), nullptr);
    // The call returns whether there was a menu to close, so it also serves as a check that one
    // was open.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (dispatchUntil ([&]
                                { return ! option->isEditing(); }));
    settle();
    EXPECT_EQ (rig.takeHostLog().joinIntoString (" | "), "begin 113 | value 113 0.16 | end 113");
    EXPECT_EQ (option->getValue(), 0.16f);

    // Closing the window while the menu is open: the late answer reaches nothing.
    mouse.click (centreOf (index), EditorTest::leftButton);
    ASSERT_NE (findMenuWindow(), nullptr);
    editor.reset();
    // Leaves time for the closed menu's answer to be delivered, at a moment when the editor and
    // the control that opened it no longer exist.
    EditorTest::dispatchFor (100);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the window closed its menu";
    settle();
}

TEST_F (EditorWindowTest, ProcessorChange_MovesTheControlAndItsDisplay)
{
    const int index = kAmpEnvAttack;
    setFromProcessor (index, 0.73f);
    EXPECT_EQ (editor->getControl (index)->getValue(), 0.73f);
    EXPECT_EQ (editor->getDisplay (index)->getText(), editor->getStringConvert (index)->convert (0.73f));

    // A display shows the text of the value it keeps, never of one beyond the range.
    auto* display = editor->getDisplay (index);

    // Set directly on the display, past the control and the parameter: 1.2 is kept as 1 and -0.3
    // as 0.
    for (const float v : { 1.2f, -0.3f })
    {
        display->setValue (v);
        const float kept = juce::jlimit (0.0f, 1.0f, v);
        EXPECT_EQ (display->getValue(), kept);
        EXPECT_EQ (display->getText(), editor->getStringConvert (index)->convert (kept)) << v;
    }
}

TEST_F (EditorWindowTest, SyncSwitches_ShowTheSyncedSetOnlyAtExactlyOne)
{
    // One tempo-sync group by parameter index: its switch, the controls and displays visible while
    // sync is off, and those visible while it is on. The display lists name only the controls that
    // have one which moves with the set, so they can be shorter than the control lists or empty.
    struct Group
    {
        int syncSwitch;
        std::vector<int> freeControls, freeDisplays, syncedControls, syncedDisplays;
    };

    // The numbers are written out independently of VelmoraTempoSyncGroups, so a wrong entry in
    // that table would show here.
    const Group groups[] = {
        { kLfo1SyncMode, { 30, 31, 32, 33 }, { 30 }, { 34, 35, 36, 37 }, { 34 } },
        { kVibraSyncMode, { 41, 42, 43, 44 }, { 41 }, { 45, 46, 47, 48 }, { 45 } },
        { kBleepSyncMode, { 52, 53, 54, 55 }, { 52 }, { 56, 57, 58, 59 }, { 56 } },
        { kAmpEnvSyncMode, { 64, 65, 66, 68 }, { 64, 65, 66, 68 }, { 69, 70, 71, 72 }, { 69, 70, 71, 72 } },
        { kLpfEnvSyncMode, { 75, 76, 77, 79 }, { 75, 76, 77, 79 }, { 80, 81, 82, 83 }, { 80, 81, 82, 83 } },
        { kHpfEnvSyncMode, { 85, 86, 87, 89 }, { 85, 86, 87, 89 }, { 90, 91, 92, 93 }, { 90, 91, 92, 93 } },
        { kDelaySyncMode, { 102, 103 }, {}, { 104, 105 }, {} },
    };

    // True only if every listed control and display has the wanted visibility. An empty list adds
    // no demand, as with the delay's displays.
    auto shows = [&] (const std::vector<int>& controls, const std::vector<int>& displays, bool visible)
    {
        bool all = true;

        for (int i : controls)
            all = all && dynamic_cast<juce::Component*> (editor->getControl (i))->isVisible() == visible;

        for (int i : displays)
            all = all && editor->getDisplay (i)->isVisible() == visible;

        return all;
    };

    // The order brings changes in both directions: 1 is followed by 0, and the last step from 1 to
    // 0.999 has to bring the free set back although the value has barely moved.
    for (const float value : { 1.0f, 0.0f, 0.5f, 0.189428f, 1.0f, 0.999f })
    {
        for (const auto& group : groups)
            rig.audioThread->runBetweenBlocks ([&]
                                               { rig.parameter (group.syncSwitch).setValue (value); });

        settle();
        const bool synced = value == 1.0f;

        for (const auto& group : groups)
        {
            EXPECT_TRUE (dispatchUntil ([&]
                                        { return rig.parameter (group.syncSwitch).getValue() == value && shows (group.freeControls, group.freeDisplays, ! synced) && shows (group.syncedControls, group.syncedDisplays, synced); }))
                << group.syncSwitch << " at " << value;
        }
    }

    // The sustain levels have no synced twin and stay.
    for (int sustain : { 67, 78, 88 })
        EXPECT_TRUE (editor->getDisplay (sustain)->isVisible());

    // A switch flipped in the window changes the set at once, before the processor answers.
    setFromProcessor (kLfo1SyncMode, 0.0f);
    EditorTest::MouseOnPeer mouse (*editor);
    mouse.click (centreOf (kLfo1SyncMode), EditorTest::leftButton);
    EXPECT_TRUE (shows ({ 34, 35, 36, 37 }, { 34 }, true));
    EXPECT_TRUE (shows ({ 30, 31, 32, 33 }, { 30 }, false));
    settle();
}

TEST_F (EditorWindowTest, KnobFrames_FollowTheValue_HeaderButtonsShowTheirLowerFrameWhilePressed)
{
    const int index = kLpfResonance;
    auto* knob = dynamic_cast<ImageControl*> (editor->getControl (index));
    const int lastFrame = knob->getNumFrames() - 1;

    struct Case
    {
        float value;
        int frame;
    };

    // A value picks the nearest frame of the strip: with 101 frames, 0.5 gives frame 50.
    // nearbyint() by default rounds a half to the even neighbour, so with 64 frames 31.5 gives 32.
    // The last case is one whole frame step and has to land on frame 1.
    for (const auto& c : { Case{ 0.0f, 0 }, Case{ 1.0f, lastFrame }, Case{ 0.5f, (int) std::nearbyint (0.5f * (float) lastFrame) }, Case{ 1.0f / (float) lastFrame, 1 } })
    {
        setFromProcessor (index, c.value);
        EXPECT_EQ (knob->getFrameIndex(), c.frame) << c.value;
    }

    auto& button = editor->getNextProgramButton();
    auto picture = [&]
    { return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f); };
    // Compares pixel by pixel over the size of the first image, so both images must have the same
    // size, as two snapshots of the same button do.
    auto samePicture = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto normal = picture();
    const auto centre = editor->getLocalPoint (&button, button.getLocalBounds().getCentre());
    EditorTest::MouseOnPeer mouse (*editor);
    mouse.press (centre, EditorTest::leftButton);
    EXPECT_TRUE (button.isDown());
    EXPECT_FALSE (samePicture (picture(), normal)) << "pressed, the lower frame shows";
    mouse.release (centre);
    // The pointer is moved onto the button again after the release, so that the picture is taken
    // while the button is hovered over and not merely idle.
    mouse.moveTo (centre);
    EXPECT_TRUE (samePicture (picture(), normal)) << "the pointer over it changes nothing";
}

TEST_F (EditorWindowTest, MicroControl_ShowsItsValueTextAndDragsLikeAKnob)
{
    const int index = kOscTrim;
    auto* micro = dynamic_cast<MicroControl*> (editor->getControl (index));
    ASSERT_NE (micro, nullptr);
    setFromProcessor (index, 0.2f);
    EXPECT_EQ (micro->getText(), editor->getStringConvert (index)->convert (0.2f));

    EditorTest::MouseOnPeer mouse (*editor);
    const auto start = centreOf (index);
    mouse.press (start, EditorTest::leftButton);
    mouse.dragTo (start.translated (0, -30), EditorTest::leftButton);
    mouse.release (start.translated (0, -30));
    // The 30 pixels are 0.3 of the range, so 0.2 becomes 0.5. The sum is made in floats, hence the
    // tolerance.
    EXPECT_NEAR (micro->getValue(), 0.5f, 1.0e-6f);
    EXPECT_EQ (micro->getText(), editor->getStringConvert (index)->convert (micro->getValue()));
    settle();
}

TEST_F (EditorWindowTest, ControlClick_ResetsToDefault_RightClick_OpensMidiLearnMenuWithoutEditing)
{
    const int index = kOscPhase;
    // Puts the knob at a known value, which the right click must leave alone and the control click
    // must replace.
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.parameter (index).setValue (0.9f); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return editor->getControl (index)->getValue() == 0.9f; }));
    rig.takeHostLog();
    EditorTest::MouseOnPeer mouse (*editor);

    // Source 1 is the modulation wheel, which the first menu item names below. The assignment is
    // made on the processor's state while the check reads the editor's copy, so the test waits for
    // it to arrive there before it clicks.
    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().getMidiControl().assign (1, index, 0.0f, 1.0f); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return ! MidiLearnMenu::getAssignedSources (editor->getEditorState().getMidiControl(), index).empty(); }));
    mouse.click (centreOf (index), EditorTest::rightButton);
    EXPECT_EQ (editor->getControl (index)->getValue(), 0.9f);

    auto* menuWindow = findMenuWindow();
    ASSERT_NE (menuWindow, nullptr);
    EditorTest::writeScreenshot (*menuWindow, "editor-midi-learn-menu.png");

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the right button opens the MIDI-learn menu";

    // The menu shown: the assigned source's submenu, a separator, the three learn items.
    juce::StringArray items;
    const auto menu = MidiLearnMenu::build (editor->getEditorState().getMidiControl(), index);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "-" : it.getItem().text);

    const juce::StringArray expectedItems{ "Mod wheel", "-", "MIDI learn whole range", "MIDI learn lower half", "MIDI learn upper half" };
    EXPECT_EQ (items, expectedItems);
    settle();
    // Even a begin without a value would tell the host that the knob was touched, so the log has
    // to be completely empty.
    EXPECT_TRUE (rig.takeHostLog().isEmpty());

    mouse.click (centreOf (index), EditorTest::ctrlLeftButton);
    settle();
    const float defaultValue = rig.processor->controlDefaults[index];
    EXPECT_EQ (editor->getControl (index)->getValue(), defaultValue);
    // There is nothing to dismiss: with Control held, the left button resets the knob and does not
    // count as a request for the menu.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    // 1 is the index of kOscPhase. The reset is a complete gesture of its own, begun at the old
    // value 0.9.
    const juce::StringArray expected{ "begin 1", "value 1 0.9", "value 1 " + juce::String (defaultValue), "end 1" };
    EXPECT_EQ (rig.takeHostLog().joinIntoString (" | "), expected.joinIntoString (" | "));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return rig.parameter (index).getValue() == defaultValue; }));
}

TEST_F (EditorWindowTest, ProcessorChanges_ReachTheCopyAndTheWindow)
{
    // The editor's own copy. Changes below are made on the processor's state through rig.state(),
    // and their effect is looked for here and in the window.
    auto& copy = editor->getEditorState();

    rig.audioThread->runBetweenBlocks ([&]
                                       { rig.state().setCurrentProgramIndex (5); });
    ASSERT_TRUE (dispatchUntil ([&]
                                { return copy.getCurrentProgramIndex() == 5; }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return editor->getProgramLabel().getText() == rig.state().getProgramMetadata (5, "name"); }));
    // The program's name and its control values need not arrive in the same message, so each is
    // waited for separately.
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
    // Waits until the copy has the new name; without this the label check below could pass simply
    // because the message had not come yet. Program 5 is the current one, so renaming program 6
    // must leave the label alone.
    ASSERT_TRUE (dispatchUntil ([&]
                                { return copy.getProgramMetadata (6, "name") == "Elsewhere"; }));
    EXPECT_EQ (editor->getProgramLabel().getText(), "Renamed");

    // A freshly created state brings no assignment for the cutoff parameter, which the last check
    // relies on: the one made for source 74 has to be gone once this state has replaced the old.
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

// The editors share a default look, a tooltip window and a directory setting. They are closed in
// the order second, third, first, so each closing leaves a different situation behind: a middle
// one gone, the newest gone, none left.
TEST_F (EditorWindowTest, ClosingOneEditor_LeavesTheOthersLookAndSettings)
{
    auto& firstLook = editor->getLookAndFeel();
    auto second = rig.createEditor();
    auto third = rig.createEditor();
    auto& secondLook = second->getLookAndFeel();
    auto& thirdLook = third->getLookAndFeel();
    // A function and not a stored reference, because the default look changes as windows close and
    // has to be asked for anew.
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
    // The second window is already closed, so the default cannot fall back to the one opened just
    // before the third; it has to pass over that one to the first.
    EXPECT_EQ (&defaultLook(), &firstLook) << "the default passes to a window still open";
    EXPECT_EQ (VelmoraAudioProcessorEditor::TooltipSingleton::getWindow(), tooltipWindow);
    EXPECT_EQ (tooltipWindow->getReferenceCount(), 1);
    EXPECT_EQ (&editor->getLookAndFeel(), &firstLook);

    editor.reset();
    EXPECT_EQ (DefaultLookAndFeel::getNumOpen(), 0);
    // The last reference goes with the last editor, and the shared tooltip window with it.
    EXPECT_EQ (VelmoraAudioProcessorEditor::TooltipSingleton::getWindow(), nullptr);
    EXPECT_EQ (dynamic_cast<EditorLookAndFeel*> (&defaultLook()), nullptr) << "the framework's own look is back";
    juce::ignoreUnused (secondLook);
}

TEST_F (EditorWindowTest, Screenshot_OfTheWholeWindow)
{
    // Moves away from the program the window opened with and waits for the new name, so the
    // picture shows a state that came from the processor.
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

TEST (EditorUnderVst3, ADragReachesTheHostAsBeginValuesEndInOrder)
{
    // The VST3 wrapper hears the plug-in only on the message thread; gestures come back
    // there from the audio thread.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    // The wrapper type is taken when the processor is constructed, so it is set just before the
    // rig and put back right after. The setting stays in force until it is changed and would
    // otherwise mark processors made later as VST3 too.
    EditorTest::WindowRig rig;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (rig.processor->wrapperType, juce::AudioProcessor::wrapperType_VST3);

    auto editor = rig.createEditor();
    editor->addToDesktop (0);
    editor->setVisible (true);
    EditorTest::dispatchFor (30);

    auto* control = dynamic_cast<juce::Component*> (editor->getControl (kLpfResonance));
    const auto start = editor->getLocalPoint (control, control->getLocalBounds().getCentre());
    EditorTest::MouseOnPeer mouse (*editor);
    rig.audioThread->waitForBlock();
    EditorTest::dispatchFor (30);
    rig.takeHostLog();

    mouse.press (start, EditorTest::leftButton);
    mouse.dragTo (start.translated (0, -10), EditorTest::leftButton);
    mouse.dragTo (start.translated (0, -20), EditorTest::leftButton);
    mouse.release (start.translated (0, -20));
    rig.audioThread->waitForBlock();
    EditorTest::dispatchFor (30);

    const auto log = rig.takeHostLog();
    juce::StringArray kinds;

    // Only the first word of each line is kept, since the order is under test and not the numbers.
    // The three values are the one sent with the press and one for each of the two drags.
    for (const auto& line : log)
        kinds.add (line.upToFirstOccurrenceOf (" ", false, false));

    EXPECT_EQ (kinds.joinIntoString (" "), "begin value value value end") << log.joinIntoString (" | ");
    editor.reset();
}

// There is no direct check that a closed editor hears nothing: a report to one would touch freed
// memory, which can show as a crash or in a sanitizer's output. The final count only proves that
// changes were really being made.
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
                // The remainder by 7 keeps the values between 0 and 6/7, and the index wraps
                // round, so the changes pass through all parameters in turn.
                rig.parameter (n % kNumParameters).setValue ((float) (n % 7) / 7.0f);

                // Every 50th change also selects a program, going round from 0 to 19: change 150
                // selects program 3.
                if (n % 50 == 0)
                    rig.state().setCurrentProgramIndex (n / 50 % 20);

                // Every 30th change assigns the next MIDI source, wrapping after 127: change 60
                // ties source 2 to parameter 60.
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

        // Closing after 0 to 4 ms catches the window at different stages of working through its
        // first notifications.
        EditorTest::dispatchFor (round % 5);
        editor.reset();
        // Gives reports that were queued for the editor just closed a chance to run before the
        // next one exists.
        EditorTest::dispatchFor (1);
    }

    // The thread uses the rig, so it is stopped before either is destroyed. One more block and a
    // dispatch then bring out reports that are still under way, with no editor left to receive
    // them.
    changer.stopThread (5000);
    rig.audioThread->waitForBlock();
    EditorTest::dispatchFor (50);
    EXPECT_GT (changer.changes.load(), 0);
}
