/*
 * Builds the contents of the plug-in window: background, one control per parameter, program
 * header, program browser and help areas. createGui() waits for the image decoding, completes a
 * VelmoraLayout with the switch strips and hands it to createControl() for each parameter index.
 * That index ties everything together: it selects the layout entry, the tooltip, the drag settings
 * and the slot in controls and displays, and it becomes the control's tag. The order of creation
 * matters, since JUCE puts later children above earlier ones.
 */
#include "editor/window/VelmoraAudioProcessorEditor.h"

#include "editor/controls/ImageControl.h"
#include "editor/controls/MicroControl.h"
#include "editor/controls/OptionControl.h"
#include "editor/layout/ControlLayout.h"
#include "editor/look/EditorFonts.h"
#include "images/ImageProvider.h"

namespace Halvorn
{
namespace
{
// Drag settings of knobs and micro controls: the slow ones are the fine pitch and
// modulation amounts and the tempo-synced times, whose steps are coarse.
float dragSensitivity (int index)
{
    // Asked by createControl() for knobs and micro controls only. The two filters' cutoff amounts
    // and the vibra and bleep tunes get an eighth of the default here. The synced envelope times
    // of the amplifier and the filters are not listed and so get the default of 1.
    switch (index)
    {
        case kOscPhase:
        case kLfo1SyncDelayTime:
        case kLfo1SyncEnvTime:
        case kLfo1SyncEnvHold:
        case kVibraSyncDelayTime:
        case kVibraSyncEnvTime:
        case kVibraSyncEnvHold:
        case kBleepSyncDelayTime:
        case kBleepSyncEnvTime:
        case kBleepSyncEnvHold:
            return 0.25f;
        case kPitchPorta:
        case kPitchOctave:
        case kPitchBendRange:
        case kPitchEnvTime:
        case kPitchEnvLevel:
        case kPitchLfo1Level:
        case kLpfCutoffPitchLevel:
        case kLpfCutoffEnvLevel:
        case kLpfCutoffLfoLevel:
        case kHpfCutoffPitchLevel:
        case kHpfCutoffEnvLevel:
        case kHpfCutoffLfoLevel:
        case kVibraTune:
        case kBleepTune:
            return 0.125f;
        default:
            return 1.0f;
    }
}

// With a zoom of 1 (the filter cutoff amounts) Shift only switches the quantiser to its
// octave steps; the pitch modulation depths slow down twice as much as the rest.
float dragZoomFactor (int index)
{
    // Works beside dragSensitivity(), and one index may appear in both: kVibraTune combines a
    // sensitivity of 0.125 with a zoom of 50, while kLpfCutoffEnvLevel combines the same
    // sensitivity with a zoom of 1.
    switch (index)
    {
        case kLpfCutoffPitchLevel:
        case kLpfCutoffEnvLevel:
        case kLpfCutoffLfoLevel:
        case kHpfCutoffPitchLevel:
        case kHpfCutoffEnvLevel:
        case kHpfCutoffLfoLevel:
            return 1.0f;
        case kPitchLfo1Level:
        case kVibraTune:
        case kBleepTune:
            return 50.0f;
        default:
            return 25.0f;
    }
}

// A knob's value display lies under it, wider by this much and overlapping its lowest
// pixels, so that long texts fit between neighbouring knobs.
constexpr int displayExtraWidth = 20;
// Two of the display's 14 pixels lie over the knob, so it reaches 12 pixels below the knob's lower
// edge.
constexpr int displayOverlap = 2;
constexpr int displayHeight = 14;

// The header.
const juce::Rectangle<int> previousButtonBounds{ 555, 0, 35, 35 };
// The header runs from left to right without gaps wider than 5 pixels here: the previous button
// ends at x 590, the label spans 595 to 785 and the next button starts at 790. Moving one of them
// means moving its neighbours.
const juce::Rectangle<int> programLabelBounds{ 595, 10, 190, 20 };
const juce::Rectangle<int> nextButtonBounds{ 790, 0, 35, 35 };
const juce::Rectangle<int> logoBounds{ 29, 2, 204, 32 };
// Starts at x 824, one pixel inside the next button, which ends at 825. createGui() adds this
// button later, so it lies on top in that column.
const juce::Rectangle<int> configurationButtonBounds{ 824, 0, 35, 35 };
constexpr juce::uint32 labelTextColour = 0xffb6c7e0;
constexpr juce::uint32 labelHighlightedTextColour = 0xff3e454c;
constexpr juce::uint32 labelHighlightColour = 0xffa2b3c9;
// An alpha of zero. The label uses it for an invisible editor background and outline, and the logo
// uses it as an overlay that leaves its images untinted.
constexpr juce::uint32 transparentWhite = 0x00ffffff;
constexpr const char* configurationTooltip = "Configuration menu provides preset management, import and export";

// The panel's own images.
constexpr const char* backgroundImage = "background_png";
constexpr const char* previousButtonImage = "buttonprev01_png";
constexpr const char* nextButtonImage = "buttonnext01_png";
constexpr const char* configurationButtonImage = "buttonprogram01_png";
constexpr const char* logoImage = "buttonvelmoralogonormal_png";
constexpr const char* logoHighlightImage = "buttonvelmoralogohighlight_png";

void setTag (juce::Component& component, int tag)
{
    // Kept in the component's own property set because plain JUCE buttons have no tag. The editor
    // listens to several buttons at once, and the tag lets a callback tell which one was clicked.
    component.getProperties().set ("tag", tag);
}
}

// Lists the images to be ready before createGui() runs. The six panel images and the switch strips
// are the same names createGui() asks the provider for, so a new panel image belongs in both
// places. A strip shared by several rows appears once per row. The pointers refer to constant
// names, and the caller owns none of them.
std::vector<const char*> VelmoraAudioProcessorEditor::getPanelImages()
{
    std::vector<const char*> names{ backgroundImage, previousButtonImage, nextButtonImage, configurationButtonImage, logoImage, logoHighlightImage };

    // Rows without a knob strip hold a null pointer, which must not get into the list of names.
    for (const auto& row : controlLayoutRows)
        if (row.knobStrip != nullptr)
            names.push_back (row.knobStrip);

    for (const auto& row : switchStripRows)
        names.push_back (row.strip);

    return names;
}

juce::Font VelmoraAudioProcessorEditor::getDisplayFont()
{
    // Logic draws small text larger, so its displays use a smaller size. Both sizes are
    // of the embedded sans-serif face, metric-compatible with the faces the panel was
    // drawn with.
    static const juce::Font displayFont = EditorFonts::getSansFont (juce::PluginHostType().isLogic() ? 11.0f : 12.0f);
    // The static is initialised on the first call, so the host is examined once and later calls
    // return the same font and size.
    return displayFont;
}

void VelmoraAudioProcessorEditor::createGui()
{
    // Decoded on helper threads since the window began to be built; what follows finds
    // them in the cache.
    panelImageDecoding.finish();

    const auto displayFont = getDisplayFont();
    BinaryData::ImageProvider images;

    background.setImage (images.getImageForIdentifier (backgroundImage));
    background.setBounds (0, 0, editorWidth, editorHeight);
    // Promises JUCE that the image covers its whole area, so nothing behind it needs painting.
    // This holds only while the background image has no transparent parts.
    background.setOpaque (true);
    // Added before everything else below, which keeps it behind the controls.
    addAndMakeVisible (background);

    VelmoraLayout layout;

    // Must run before the loop over the parameters: createControl() passes layout.image[i] to the
    // control's constructor, and a switch made earlier would not get the strip stored here.
    for (const auto& entry : switchStripRows)
        layout.image[entry.index] = images.getImageForIdentifier (entry.strip);

    for (int i = 0; i < kNumParameters; ++i)
        createControl (i, layout, PanelTexts::controlTooltips[i]);

    previousProgramButton.setName ("Program browser prev button");
    previousProgramButton.setButtonImage (images.getImageForIdentifier (previousButtonImage));
    previousProgramButton.setBounds (previousButtonBounds);
    setTag (previousProgramButton, previousProgramTag);
    previousProgramButton.addListener (this);
    addAndMakeVisible (previousProgramButton);

    programLabel.setName ("Program browser label");
    programLabel.setBounds (programLabelBounds);
    // Shows the name of the program already selected in the editor's copy of the state. No
    // notification is sent, because this is not a rename by the user.
    programLabel.setText (processor->getProgramName (editorState.getCurrentProgramIndex()), juce::dontSendNotification);
    programLabel.setJustificationType (juce::Justification::centred);
    // A scale of 1 forbids squeezing the letters, so a name too long for the 190 pixels is cut
    // short instead of being drawn narrower.
    programLabel.setMinimumHorizontalScale (1.0f);
    programLabel.setColour (juce::Label::textColourId, juce::Colour (labelTextColour));
    // The juce::TextEditor colours are stored on the label for the text editor that appears in its
    // place while a name is edited; they do not affect the label's normal drawing.
    programLabel.setColour (juce::TextEditor::textColourId, juce::Colour (labelTextColour));
    programLabel.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (labelHighlightedTextColour));
    programLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (labelHighlightColour));
    programLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (transparentWhite));
    programLabel.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (transparentWhite));
    // Neither a single nor a double click on the label opens its text editor; that takes an
    // explicit call.
    programLabel.setEditable (false, false, false);
    programLabel.addListener (this);
    programLabel.addActionListener (this);
    addAndMakeVisible (programLabel);

    nextProgramButton.setName ("Program browser next button");
    nextProgramButton.setButtonImage (images.getImageForIdentifier (nextButtonImage));
    nextProgramButton.setBounds (nextButtonBounds);
    setTag (nextProgramButton, nextProgramTag);
    nextProgramButton.addListener (this);
    addAndMakeVisible (nextProgramButton);

    const auto logoHighlight = images.getImageForIdentifier (logoHighlightImage);
    logoButton.setBounds (logoBounds);
    // The first argument resizes the button to its normal image at once, so logoBounds supplies
    // the position, and its size lasts only if that image is missing. Calling setBounds() after
    // this would undo the fit. The final 0 is the alpha threshold for hits: the whole rectangle
    // reacts to the mouse, transparent pixels included.
    logoButton.setImages (true, false, true,
                          images.getImageForIdentifier (logoImage), 1.0f, juce::Colour (transparentWhite),
                          logoHighlight, 1.0f, juce::Colour (transparentWhite),
                          logoHighlight, 1.0f, juce::Colour (transparentWhite), 0.0f);
    setTag (logoButton, logoTag);
    logoButton.addListener (this);
    addAndMakeVisible (logoButton);

    configurationButton.setButtonImage (images.getImageForIdentifier (configurationButtonImage));
    configurationButton.setBounds (configurationButtonBounds);
    setTag (configurationButton, configurationTag);
    configurationButton.addListener (this);
    configurationButton.setTooltip (configurationTooltip);
    addAndMakeVisible (configurationButton);

    // The program browser: its category list on the left, its program list beside it.
    constexpr int categoryListWidth = 80;
    // The categories end at x 80, which leaves a gap of 10 pixels. The program list takes the rest
    // of the browser's width, so it follows a change of programBrowserWidth. Both rectangles are
    // relative to the browser, not to the window.
    constexpr int programListX = 90;
    programBrowser.setName ("Program manager");
    programBrowser.setBounds (programBrowserX, programBrowserY, programBrowserWidth, programBrowserHeight);
    programBrowser.getCategoryList().setBounds (0, 0, categoryListWidth, programBrowserHeight);
    programBrowser.getProgramList().setBounds (programListX, 0, programBrowserWidth - programListX, programBrowserHeight);
    addAndMakeVisible (programBrowser);

    for (int i = 0; i < PanelTexts::numHelpAreas; ++i)
    {
        auto& area = helpAreas[(size_t) i];
        area.setBounds (PanelTexts::helpAreas[i].bounds);
        area.setTooltip (PanelTexts::helpAreas[i].text);
        // Added last, so an area lies above any control it overlaps. Its rectangle should cover
        // only the section's heading, or it would come between the mouse and the controls.
        addAndMakeVisible (area);
    }
}

// Creates what the layout's kind asks for: a knob with a display, a micro control, a switch or an
// option control. A kind outside these four creates nothing and leaves the slot in controls
// untouched, so users of that array have to allow for an empty entry.
void VelmoraAudioProcessorEditor::createControl (int i, const VelmoraLayout& layout, const char* tooltipText)
{
    const auto name = processor->getParameterName (i);
    const auto& kind = layout.kind[i];
    const auto bounds = layout.bounds[i];
    // The table holds nullptr for parameters without a help text, and these get an empty tooltip.
    const juce::String tooltipString (tooltipText != nullptr ? tooltipText : "");

    // The settings shared by the two kinds that are dragged. Switches skip them, and option
    // controls take only the string conversion.
    auto configureDrag = [&] (ControlComponent& control)
    {
        control.setParamConvert (processor->getParamConvert (i));
        control.setStringConvert (getStringConvert (i));
        control.setZoomFactor (dragZoomFactor (i));
        control.setSensitivity (dragSensitivity (i));
    };

    // Common last step for all four kinds. The lambda captures by reference, which is fine because
    // it is used only during this call.
    auto addControl = [&] (std::unique_ptr<ControlComponent> control)
    {
        control->setBounds (bounds);
        control->setTag (i);
        control->addListener (this);
        control->setTooltip (tooltipString);
        addAndMakeVisible (*control);
        // JUCE does not own children added by reference, so this array keeps the control alive.
        // Moving the pointer leaves the component at its address, and the parent's link to it
        // stays valid. The move must come last, as control is empty afterwards.
        controls[(size_t) i] = std::move (control);
    };

    if (kind == "knob")
    {
        auto knob = std::make_unique<ImageControl> (name + " knob", layout.image[i]);
        configureDrag (*knob);
        addControl (std::move (knob));

        // The oscillator's wave balance shows its position by the knob alone.
        if (i == kOscWave)
            return;

        auto display = std::make_unique<ParamDisplay> (name + " display");
        // Half of the extra width goes to each side, which keeps the display centred. A knob at x
        // 100, y 50 with size 40 by 40 gets a display at x 90, y 88, 60 wide and 14 high.
        display->setBounds (bounds.getX() - displayExtraWidth / 2, bounds.getBottom() - displayOverlap,
                            bounds.getWidth() + displayExtraWidth, displayHeight);
        display->setColour (juce::Label::textColourId, layout.colour[i]);
        display->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        display->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        display->setFont (getDisplayFont());
        display->setJustificationType (juce::Justification::centred);
        display->setMinimumHorizontalScale (1.0f);
        // The same conversion that the knob received in configureDrag(), so both turn a value into
        // the same text.
        display->setStringConvert (getStringConvert (i));
        addAndMakeVisible (*display);
        // Only knobs fill a slot here. The slots of other kinds, and that of kOscWave, stay empty.
        displays[(size_t) i] = std::move (display);
    }
    else if (kind == "micro")
    {
        auto micro = std::make_unique<MicroControl> (name + " micro");
        configureDrag (*micro);
        // A micro control has a text colour and font of its own and gets no separate display.
        micro->setTextColour (layout.colour[i]);
        micro->setTextFont (getDisplayFont());
        addControl (std::move (micro));
    }
    else if (kind == "switch")
    {
        // The phaser and the equaliser mix their sound in by the switch's value.
        const bool wet = i == kPhaserEnable || i == kEqEnable;
        // The rule is chosen by parameter index, not by layout: a mix amount between 0 and 1 is
        // meaningful for the phaser and the equaliser, while the other switches count as on at
        // one.
        addControl (std::make_unique<ToggleControl> (name + " toggle", layout.image[i],
                                                     wet ? ToggleControl::OnRule::aboveZero : ToggleControl::OnRule::atOne));
    }
    else if (kind == "option")
    {
        auto option = std::make_unique<OptionControl> (name + " toggle", layout.image[i]);
        option->setStringConvert (getStringConvert (i));
        addControl (std::move (option));
    }
}

}
