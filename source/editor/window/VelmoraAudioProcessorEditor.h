#pragma once

#include "browser/dialogs/AlertPopup.h"
#include "browser/files/FileChooserPopup.h"
#include "browser/files/PresetFileActions.h"
#include "browser/programs/ProgramManager.h"
#include "core/display/StringConvert.h"
#include "core/state/MidiControl.h"
#include "core/state/PluginState.h"
#include "editor/controls/ControlComponent.h"
#include "editor/controls/CustomButton.h"
#include "editor/controls/ParamDisplay.h"
#include "browser/dialogs/VelmoraInfoPopup.h"
#include "browser/look/VelmoraTooltipLookAndFeel.h"
#include "editor/look/EditorLookAndFeel.h"
#include "editor/services/ProcessorServices.h"
#include "editor/settings/UserDataManager.h"
#include "editor/state/PluginEditorState.h"
#include "editor/window/BusyPhase.h"
#include "editor/window/PanelTexts.h"
#include "engine/parameters/ParameterListener.h"
#include "engine/parameters/VelmoraParameterIndex.h"
#include "images/ImageDecoding.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <bitset>
#include <memory>
#include <vector>

namespace Halvorn
{
class VelmoraAudioProcessor;
class VelmoraLayout;
class EditorPresetFileHost;

/** The plug-in window, 865 by 555 pixels, built by the processor on the message thread
    whenever the host opens it and deleted by the host when it closes.

    It owns the editor's copy of the state, the controls of the 122 parameters and their
    value displays, and the header. Every listener it registers names the "GuiCallQueue"
    queue, so every notification reaches it on the message thread; teardown removes the
    registrations in reverse order before anything they reach is destroyed. An edit goes
    from a control to the host at once (the value) and through the "Audio" queue (the
    gesture), and the control sets its parameter itself. */
class VelmoraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public ControlComponent::Listener,
                                    public juce::Button::Listener,
                                    public juce::Label::Listener,
                                    public PluginState::Listener,
                                    public juce::ActionListener,
                                    public MidiControl::Listener,
                                    public StringConvert::Parameters,
                                    public ParameterListener
{
public:
    /** The window's size in pixels. */
    static constexpr int editorWidth = 865;
    static constexpr int editorHeight = 555;

    /** The window of processor; guiQueue is its "GuiCallQueue", workerQueue its "Worker". */
    VelmoraAudioProcessorEditor (VelmoraAudioProcessor* processor, vf::CallQueue& guiQueue, vf::CallQueue& workerQueue);

    /** The window of whatever processor services stands for (a test may hand in its own). */
    VelmoraAudioProcessorEditor (std::unique_ptr<ProcessorServices> services, vf::CallQueue& guiQueue, vf::CallQueue& workerQueue);

    ~VelmoraAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

    void buttonClicked (juce::Button* button) override;
    /** Opens the MIDI-learn menu of the control clicked. */
    void popupClicked (juce::Component* control) override;
    void labelTextChanged (juce::Label* label) override;
    void actionListenerCallback (const juce::String& message) override;

    void controlBeginEdit (ControlComponent* control) override;
    void controlValueChanged (ControlComponent* control) override;
    void controlEndEdit (ControlComponent* control) override;

    /** The value of the control of index, 0 where there is none. */
    float getParameter (int index) const override;
    /** The processor's sample rate. */
    float getSampleRate() const override;

    void midiControlAssigned (int source, int parameter, float min, float max) override;
    void midiControlRemoved (int source, int parameter) override;
    void midiControlReset() override;
    void midiControlFail (int source, int parameter) override;

    void stateChanged (juce::ValueTree state) override;
    void programChanged (int index, juce::ValueTree program) override;
    void currentProgramChanged (int program) override;
    void programMetadataChanged (int program, juce::String key, juce::String value) override;

    void parameterChanged (int index, float value) override;

    /** A new display formatter for index that reads other values from this window. */
    std::shared_ptr<StringConvert> getStringConvert (int index);

    /** Shows the free or the tempo-synced settings of a sync switch's group, as value
        says; other indices change nothing. */
    void updateChanged (int index, float value);

    /** The folder the file dialogs start in. */
    static juce::File getCurrentDirectorySetting();
    /** Records the folder the file dialogs start in next time. */
    static void setCurrentDirectorySetting (juce::File folder);

    /** The program browser's listener: turns its requests into requests to the processor. */
    class ProgramManagerDelegate;

    //==============================================================================
    /** The program-name label of the header: a press anywhere on it, with any button,
        asks for the program menu through the action message "BrowserLabelClicked". */
    class BrowserLabel : public juce::Label,
                         public juce::ActionBroadcaster
    {
    public:
        /** The action message a press sends. */
        static constexpr const char* clickedMessage = "BrowserLabelClicked";

        BrowserLabel();
        void mouseDown (const juce::MouseEvent& event) override;
    };

    /** Dims the whole window and spins a wait animation during long bank operations. */
    class BusyOverlay : public juce::Component,
                        private juce::Timer
    {
    public:
        /** Shows or hides the overlay; while shown it repaints every 50 ms. */
        void setVisible (bool shouldBeVisible) override;
        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override;
    };

    /** A transparent area over a section of the panel whose tooltip explains the
        section; it takes the mouse so that the tooltip window finds it. */
    class TooltipComponent : public juce::Component,
                             public juce::SettableTooltipClient
    {
    public:
        ~TooltipComponent() override = default;
    };

    /** One reference on the tooltip window all open editors share: made by the first
        editor, deleted with the last one. */
    class TooltipSingleton
    {
    public:
        /** The shared window, drawn with the plug-in's tooltip look. */
        class ReferenceCountedTooltipWindow : public juce::TooltipWindow,
                                              public juce::ReferenceCountedObject
        {
        public:
            ReferenceCountedTooltipWindow();
            ~ReferenceCountedTooltipWindow() override;

        private:
            VelmoraTooltipLookAndFeel tooltipLookAndFeel;
        };

        TooltipSingleton();
        ~TooltipSingleton();

        /** The shared window, or nullptr while no editor is open. */
        static ReferenceCountedTooltipWindow* getWindow() noexcept
        {
            return tooltipWindowPtr.get();
        }

    private:
        static juce::ReferenceCountedObjectPtr<ReferenceCountedTooltipWindow> tooltipWindowPtr;
    };

    //==============================================================================
    /** The editor's copy of the state. */
    PluginEditorState& getEditorState() noexcept
    {
        return editorState;
    }

    /** The program browser. */
    ProgramManager& getProgramBrowser() noexcept
    {
        return programBrowser;
    }

    /** The window's alert dialog. */
    AlertPopup& getAlert() noexcept
    {
        return alert;
    }

    /** The window's file dialog. */
    FileChooserPopup& getFileChooser() noexcept
    {
        return fileChooser;
    }

    /** What the preset file actions work with in this window. */
    PresetFileHost& getPresetFileHost() noexcept;

    /** The control of index, or nullptr. */
    CustomControl* getControl (int index) const;

    /** The value display of index, or nullptr. */
    ParamDisplay* getDisplay (int index) const;

    /** The header's program-name label. */
    const BrowserLabel& getProgramLabel() const noexcept
    {
        return programLabel;
    }

    /** The header's buttons: previous and next program, configuration menu, logo. */
    CustomButton& getPreviousProgramButton() noexcept
    {
        return previousProgramButton;
    }
    CustomButton& getNextProgramButton() noexcept
    {
        return nextProgramButton;
    }
    CustomButton& getConfigurationButton() noexcept
    {
        return configurationButton;
    }
    juce::ImageButton& getLogoButton() noexcept
    {
        return logoButton;
    }

    /** The sections' help areas, in the panel's order. */
    TooltipComponent& getHelpArea (int index) noexcept
    {
        return helpAreas[(size_t) index];
    }

    /** The font of the value displays and micro controls, made by the first editor. */
    static juce::Font getDisplayFont();

    /** Where the program browser sits, with its category and program lists inside it. */
    static constexpr int programBrowserX = 570, programBrowserY = 47, programBrowserWidth = 281, programBrowserHeight = 117;

    /** The header buttons' "tag" property values. */
    enum HeaderTag
    {
        previousProgramTag = 5000,
        nextProgramTag = 5001,
        configurationTag = 5002,
        logoTag = 5003
    };

    /** The overlay shown while a bank operation runs. */
    BusyOverlay& getBusyOverlay() noexcept
    {
        return busyOverlay;
    }

    /** The processor, as the editor reaches it. */
    ProcessorServices& getProcessorServices() noexcept
    {
        return *processor;
    }

    /** The about box. */
    VelmoraInfoPopup& getAboutBox() noexcept
    {
        return infoPopup;
    }

    /** The busy phase of bank replacements. */
    BusyPhase& getBusyPhase() noexcept
    {
        return busyPhase;
    }

private:
    static UserDataManager userData;

    /** Every image the panel shows at once: the background, the header's buttons and the
        strips of the controls. */
    static std::vector<const char*> getPanelImages();
    /** Builds the panel: the background, one control per parameter from the layout
        table with its value display and tooltip, the header and the help areas. */
    void createGui();
    /** Makes the control of index of the kind its layout row names (with a value display
        under a knob), registers this window as its listener and adds it. */
    void createControl (int index, const VelmoraLayout& layout, const char* tooltipText);

    static bool isParameterTag (int tag) noexcept
    {
        return tag >= 0 && tag < kNumParameters;
    }

    std::unique_ptr<ProcessorServices> processor;
    vf::CallQueue& guiQueue;
    vf::CallQueue& workerQueue;
    // The panel's images, decoded on helper threads while the rest is built.
    BinaryData::ImageDecoding panelImageDecoding;
    PluginEditorState editorState;
    // Built on editorState and listening to it, so it must go first.
    ProgramManager programBrowser;
    EditorLookAndFeel lookAndFeel;
    DefaultLookAndFeel defaultLook;
    AlertPopup alert;
    VelmoraInfoPopup infoPopup;
    FileChooserPopup fileChooser;
    std::unique_ptr<EditorPresetFileHost> presetFileHost;
    std::unique_ptr<ProgramManagerDelegate> programDelegate;
    std::array<std::unique_ptr<CustomControl>, kNumParameters> controls;
    std::array<std::unique_ptr<ParamDisplay>, kNumParameters> displays;
    // The parameters on which a control's gesture has begun and not yet ended.
    std::bitset<kNumParameters> openGestures;
    juce::ImageComponent background;
    CustomButton previousProgramButton{ {} };
    CustomButton nextProgramButton{ {} };
    BrowserLabel programLabel;
    CustomButton configurationButton{ {} };
    juce::ImageButton logoButton;
    BusyOverlay busyOverlay;
    std::array<TooltipComponent, PanelTexts::numHelpAreas> helpAreas;
    TooltipSingleton tooltipReference;
    juce::ComponentAnimator animator;
    BusyPhase busyPhase{ *this, busyOverlay, animator, *processor };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraAudioProcessorEditor)
};

}
