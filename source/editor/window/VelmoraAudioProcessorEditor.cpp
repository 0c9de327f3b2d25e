/*
 * Ties the panel's controls to the processor and keeps the editor's copy of the state, the program
 * label and the tempo-sync visibility in step with it. An edit enters through controlBeginEdit,
 * controlValueChanged and controlEndEdit and goes out as gesture calls on the processor; changes
 * from the other side come back through listener callbacks on the gui queue. The constructor
 * builds the controls before attaching them to parameters, and the destructor detaches them before
 * deleting them.
 */
#include "editor/window/VelmoraAudioProcessorEditor.h"

#include "core/display/VelmoraStringConvert.h"
#include "core/parameters/ParameterTable.h"
#include "editor/menus/HeaderActions.h"
#include "editor/menus/MenuShowing.h"
#include "editor/menus/MidiLearnMenu.h"
#include "editor/programs/EditorPresetFileHost.h"
#include "editor/programs/ProgramManagerDelegate.h"

#include <thread>

namespace Halvorn
{
namespace
{
// The colour the look uses for text editors' text; the spinning wait animation takes it.
constexpr int textEditorTextColourId = 0x1000201;
constexpr juce::uint32 busyDimColour = 0x3f000c19;
constexpr int busyRepaintMilliseconds = 50;
constexpr int busyAnimationSize = 200;
// The tooltip window is built with one delay and then given the one it keeps.
constexpr int tooltipBuildDelayMilliseconds = 700;
constexpr int tooltipDelayMilliseconds = 1000;
// Threads besides the message thread that decode the panel's images while the window is
// built; each takes the next image until none is left.
constexpr int maxImageDecodingHelpers = 3;

// hardware_concurrency may return 0 when the count is unknown; the limit turns the resulting -1
// into no helpers. Two hardware threads give one helper, eight give the maximum of three.
int imageDecodingHelpers()
{
    return juce::jlimit (0, maxImageDecodingHelpers, (int) std::thread::hardware_concurrency() - 1);
}
}

UserDataManager VelmoraAudioProcessorEditor::userData;

// The base class is initialised first, while services is still valid, and only then is it moved
// into processor. Later members take references to earlier ones, so the declaration order in the
// header matters. The callback given to presetFileHost uses busyPhase, the last member built, and
// must not run before then.
VelmoraAudioProcessorEditor::VelmoraAudioProcessorEditor (std::unique_ptr<ProcessorServices> services, vf::CallQueue& gui, vf::CallQueue& worker)
    : juce::AudioProcessorEditor (services->getAudioProcessor())
    , processor (std::move (services))
    , guiQueue (gui)
    , workerQueue (worker)
    , panelImageDecoding (getPanelImages(), imageDecodingHelpers())
    , editorState (processor->getProcessorState(), gui)
    , programBrowser (editorState, gui)
    , lookAndFeel (*this)
    , defaultLook (lookAndFeel)
    , presetFileHost (std::make_unique<EditorPresetFileHost> (*processor, alert, worker, [this]
                                                              { busyPhase.enter(); }))
    , programDelegate (std::make_unique<ProgramManagerDelegate> (*processor, editorState, fileChooser, *presetFileHost))
{
    setName ("Velmora Editor");
    setSize (editorWidth, editorHeight);
    setLookAndFeel (&lookAndFeel);

    if (! userData.isLoaded())
        userData.load (processor->getUserDataFolder());

    createGui();

    addChildComponent (alert);
    addChildComponent (infoPopup);
    addChildComponent (fileChooser);

    for (int i = 0; i < kNumParameters; ++i)
    {
        auto* control = controls[(size_t) i].get();

        if (control == nullptr)
            continue;

        auto* parameter = processor->getParameterObject (i);
        control->setDefaultValue (processor->getControlDefault (i));
        // Runs for every control, though only a sync switch has an effect; createGui has already
        // made the controls it may show or hide.
        updateChanged (i, control->getValue());
        control->setParameter (parameter);

        if (parameter != nullptr)
            parameter->addListener (control, guiQueue);

        if (auto* display = displays[(size_t) i].get())
        {
            display->setParameter (parameter);

            if (parameter != nullptr)
                parameter->addListener (display, guiQueue);
        }
    }

    processor->getMidiControl().addListener (this, guiQueue);

    // This pass also covers parameters without a control, so the editor's copy and updateChanged
    // hear of those too.
    for (int i = 0; i < kNumParameters; ++i)
    {
        if (auto* parameter = processor->getParameterObject (i))
        {
            parameter->addListener (&editorState, guiQueue);
            parameter->addListener (this, guiQueue);
        }
    }

    // The copy lives on this queue, so its first stateChanged arrives right here and
    // the label shows the current program before the constructor returns.
    editorState.addListener (this, guiQueue);

    programBrowser.setListener (programDelegate.get());

    busyOverlay.setBounds (getBounds());
    addChildComponent (busyOverlay);
}

VelmoraAudioProcessorEditor::~VelmoraAudioProcessorEditor()
{
    // An open menu's callback captures this window, so menus are closed before anything it uses is
    // taken down.
    juce::PopupMenu::dismissAllActiveMenus();

    // A knob held or a value menu open as the window closes: its end will never come.
    for (int tag = 0; tag < kNumParameters; ++tag)
        if (openGestures[(size_t) tag])
            processor->endParameterChangeGesture (tag);

    // The delegate is declared after the browser and so destroyed before it; the browser must not
    // keep the pointer.
    programBrowser.setListener (nullptr);

    editorState.removeListener (this);
    processor->getMidiControl().removeListener (this);

    // No parameter may be left with a listener that the next loop deletes.
    for (int i = 0; i < kNumParameters; ++i)
    {
        if (auto* parameter = processor->getParameterObject (i))
        {
            parameter->removeListener (this);
            parameter->removeListener (&editorState);

            if (auto* control = controls[(size_t) i].get())
                parameter->removeListener (control);

            if (auto* display = displays[(size_t) i].get())
                parameter->removeListener (display);
        }
    }

    for (int i = 0; i < kNumParameters; ++i)
    {
        controls[(size_t) i].reset();
        displays[(size_t) i].reset();
    }

    userData.save();

    // Nothing may use the look once it goes.
    setLookAndFeel (nullptr);
}

PresetFileHost& VelmoraAudioProcessorEditor::getPresetFileHost() noexcept
{
    return *presetFileHost;
}

//==============================================================================
void VelmoraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void VelmoraAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button != nullptr)
        HeaderActions::buttonClicked (*button, *this);
}

// The menu is built from the editor's MIDI copy, while the choice is handed the processor; the
// midiControl callbacks below bring the copy up to date. Components other than a CustomControl get
// no menu.
void VelmoraAudioProcessorEditor::popupClicked (juce::Component* component)
{
    auto* control = dynamic_cast<CustomControl*> (component);

    if (control == nullptr)
        return;

    const int tag = control->getTag();

    if (tag < 0 || tag > MidiLearnMenu::lastParameterWithMenu)
        return;

    // The choice acts only if the control still exists, with its value at that moment.
    showMenuAtMouse (MidiLearnMenu::build (editorState.getMidiControl(), tag), lookAndFeel, *this,
                     [this, safeControl = juce::Component::SafePointer<juce::Component> (component), tag] (int chosenId)
                     {
                         if (auto* chosenControl = dynamic_cast<CustomControl*> (safeControl.getComponent()))
                             MidiLearnMenu::act (chosenId, tag, chosenControl->getValue(), *processor);
                     });
}

void VelmoraAudioProcessorEditor::labelTextChanged (juce::Label*)
{
}

void VelmoraAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    if (message == BrowserLabel::clickedMessage)
        HeaderActions::showProgramMenu (*this);
}

//==============================================================================
void VelmoraAudioProcessorEditor::controlBeginEdit (ControlComponent* control)
{
    const int tag = control->getTag();

    if (! isParameterTag (tag))
        return;

    // A second begin before the end sends only its value, so begin and end calls stay paired for
    // each parameter.
    if (! openGestures[(size_t) tag])
    {
        openGestures.set ((size_t) tag);
        processor->beginParameterChangeGesture (tag);
    }

    processor->sendGestureValue (tag, control->getValue());
}

void VelmoraAudioProcessorEditor::controlValueChanged (ControlComponent* control)
{
    const int tag = control->getTag();

    if (! isParameterTag (tag))
        return;

    const float value = control->getValue();
    processor->sendGestureValue (tag, value);
    // Applied here rather than left to parameterChanged, so the free and synced controls swap
    // without waiting for the parameter's notification.
    updateChanged (tag, value);

    // The control writes its parameter right after this call.
    processor->requestPosted();
}

void VelmoraAudioProcessorEditor::controlEndEdit (ControlComponent* control)
{
    const int tag = control->getTag();

    if (! isParameterTag (tag) || ! openGestures[(size_t) tag])
        return;

    // Cleared with the end, so neither a repeated end nor the destructor ends the gesture twice.
    openGestures.reset ((size_t) tag);
    processor->endParameterChangeGesture (tag);
}

float VelmoraAudioProcessorEditor::getParameter (int index) const
{
    // Reads the control, not the processor, so a formatter works with the value the window holds;
    // an index out of range also gives 0.
    if (auto* control = getControl (index))
        return control->getValue();

    return 0.0f;
}

float VelmoraAudioProcessorEditor::getSampleRate() const
{
    return processor->getSampleRate();
}

std::shared_ptr<StringConvert> VelmoraAudioProcessorEditor::getStringConvert (int index)
{
    // The formatter gets a plain pointer to this window. Sharing the formatter does not keep the
    // window alive, so it must not read values after the window is gone.
    return std::make_shared<VelmoraStringConvert> (index, this);
}

CustomControl* VelmoraAudioProcessorEditor::getControl (int index) const
{
    return isParameterTag (index) ? controls[(size_t) index].get() : nullptr;
}

ParamDisplay* VelmoraAudioProcessorEditor::getDisplay (int index) const
{
    return isParameterTag (index) ? displays[(size_t) index].get() : nullptr;
}

//==============================================================================
void VelmoraAudioProcessorEditor::midiControlAssigned (int source, int parameter, float min, float max)
{
    // The callback comes from the processor's MIDI control and repeats its change on the editor's
    // copy, from which popupClicked builds its menu.
    editorState.getMidiControl().assign (source, parameter, min, max);
}

void VelmoraAudioProcessorEditor::midiControlRemoved (int source, int parameter)
{
    editorState.getMidiControl().remove (source, parameter);
}

void VelmoraAudioProcessorEditor::midiControlReset()
{
    editorState.getMidiControl().reset();
}

void VelmoraAudioProcessorEditor::midiControlFail (int, int)
{
}

// A new state may bring another current program, so index and name are both read again from
// editorState. Its arrival also ends the busy phase that the preset file host's callback entered.
void VelmoraAudioProcessorEditor::stateChanged (juce::ValueTree)
{
    programLabel.setText (editorState.getProgramMetadata (editorState.getCurrentProgramIndex(), "name"), juce::dontSendNotification);
    busyPhase.leave();
}

void VelmoraAudioProcessorEditor::programChanged (int, juce::ValueTree)
{
}

void VelmoraAudioProcessorEditor::currentProgramChanged (int program)
{
    programLabel.setText (editorState.getProgramMetadata (program, "name"), juce::dontSendNotification);
}

void VelmoraAudioProcessorEditor::programMetadataChanged (int program, juce::String key, juce::String value)
{
    if (key == "name" && program == editorState.getCurrentProgramIndex())
        programLabel.setText (value, juce::dontSendNotification);
}

void VelmoraAudioProcessorEditor::parameterChanged (int index, float value)
{
    updateChanged (index, value);
}

// With the switch at exactly 1 the syncedIndex members show and the freeIndex members hide; 0, or
// another value such as 0.5, does the reverse. The search goes on after a match, so one switch may
// drive several groups.
void VelmoraAudioProcessorEditor::updateChanged (int index, float value)
{
    const bool synced = value == 1.0f;

    for (const auto& group : VelmoraTempoSyncGroups)
    {
        if (group.syncSwitch != index)
            continue;

        for (int pair = 0; pair < group.numPairs; ++pair)
        {
            for (const auto& [member, shown] : { std::pair (group.freeIndex[pair], ! synced), std::pair (group.syncedIndex[pair], synced) })
            {
                if (auto* control = getControl (member))
                    control->setVisible (shown);

                if (auto* display = getDisplay (member))
                    display->setVisible (shown);
            }
        }
    }
}

//==============================================================================
juce::File VelmoraAudioProcessorEditor::getCurrentDirectorySetting()
{
    return userData.getCurrentDirectory();
}

void VelmoraAudioProcessorEditor::setCurrentDirectorySetting (juce::File folder)
{
    userData.setCurrentDirectory (folder);
}

//==============================================================================
VelmoraAudioProcessorEditor::BrowserLabel::BrowserLabel()
    : juce::Label ({}, {})
{
    setEditable (false, false, false);
}

void VelmoraAudioProcessorEditor::BrowserLabel::mouseDown (const juce::MouseEvent&)
{
    // sendActionMessage posts the message, so the listener opens its menu after this handler has
    // returned.
    sendActionMessage (clickedMessage);
}

// The timer follows the visibility, because the animation moves only when something repaints it
// and needs no repaints while hidden.
void VelmoraAudioProcessorEditor::BusyOverlay::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);

    if (shouldBeVisible)
        startTimer (busyRepaintMilliseconds);
    else
        stopTimer();
}

void VelmoraAudioProcessorEditor::BusyOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (busyDimColour));
    // Centres the square: in an 865 by 555 window its corner lies at 432 - 100 = 332 and 277 - 100
    // = 177.
    getLookAndFeel().drawSpinningWaitAnimation (g, findColour (textEditorTextColourId, false),
                                                getWidth() / 2 - busyAnimationSize / 2, getHeight() / 2 - busyAnimationSize / 2,
                                                busyAnimationSize, busyAnimationSize);
}

void VelmoraAudioProcessorEditor::BusyOverlay::timerCallback()
{
    repaint();
}

//==============================================================================
juce::ReferenceCountedObjectPtr<VelmoraAudioProcessorEditor::TooltipSingleton::ReferenceCountedTooltipWindow>
    VelmoraAudioProcessorEditor::TooltipSingleton::tooltipWindowPtr;

// With no parent component the tooltip is a desktop window of its own, so it can serve several
// editors and outlive the one that made it.
VelmoraAudioProcessorEditor::TooltipSingleton::ReferenceCountedTooltipWindow::ReferenceCountedTooltipWindow()
    : juce::TooltipWindow (nullptr, tooltipBuildDelayMilliseconds)
{
    tooltipLookAndFeel.setColours();
    setOpaque (false);
    setMillisecondsBeforeTipAppears (tooltipDelayMilliseconds);
    setLookAndFeel (&tooltipLookAndFeel);
}

VelmoraAudioProcessorEditor::TooltipSingleton::ReferenceCountedTooltipWindow::~ReferenceCountedTooltipWindow()
{
    // The look is a member, destroyed before the TooltipWindow base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

VelmoraAudioProcessorEditor::TooltipSingleton::TooltipSingleton()
{
    if (tooltipWindowPtr == nullptr)
        tooltipWindowPtr = new ReferenceCountedTooltipWindow();
    else
        tooltipWindowPtr->incReferenceCount();
}

// Three open editors make a count of 3; two closings lower it to 1, and the last clears the
// pointer, which deletes the window. Lowering the count by hand at 1 would delete it and leave the
// pointer dangling.
VelmoraAudioProcessorEditor::TooltipSingleton::~TooltipSingleton()
{
    // The pointer's own reference stands for the first editor; the others hold counts.
    if (tooltipWindowPtr->getReferenceCount() == 1)
        tooltipWindowPtr = nullptr;
    else
        tooltipWindowPtr->decReferenceCount();
}

}
