/*
 * Shows a titled message with one or two buttons and reports which was chosen. A call to show
 * stores the texts and the callback, layout sizes the box from them, and the base class then
 * centres the box and fades the dim in. Clicks, Return and Escape all end in answer, which runs
 * the callback at most once per showing and then hides the alert. The tags set on the buttons in
 * the constructor are what the callback receives.
 */
#include "browser/dialogs/AlertPopup.h"

#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
namespace
{
// Messages longer than this get the wider box.
constexpr int longMessageLength = 200;
constexpr int narrowBoxWidth = 400;
constexpr int wideBoxWidth = 430;
constexpr double goldenRatio = 1.61803398875;

constexpr int margin = 30;
constexpr int titleTop = 25;
constexpr int titleHeight = 40;
constexpr int messageTop = 65;
constexpr int buttonWidth = 80;
constexpr int buttonHeight = 30;
constexpr int buttonPairWidth = 200; // two buttons and a gap of 40
constexpr int buttonsFromBottom = 60;
constexpr float titleFontHeight = 20.0f;
constexpr float messageLineSpacing = 4.0f;

const juce::Identifier tagProperty ("tag");
} // namespace

juce::TextLayout layoutAlertMessage (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString string;
    string.append (text, font, colour);
    string.setJustification (juce::Justification::topLeft);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setLineSpacing (messageLineSpacing);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, width);
    return layout;
}

void AlertPopup::MultilineLabel::paint (juce::Graphics& g)
{
    layoutAlertMessage (getText(), getFont(), findColour (juce::Label::textColourId), (float) getWidth())
        .draw (g, getLocalBounds().toFloat());
}

void AlertPopup::Box::paint (juce::Graphics& g)
{
    VelmoraLookAndFeel::paintDialogBackground (g, *this);
}

AlertPopup::AlertPopup()
    : CustomPopup (box)
{
    // Keeps the base class's mouseDown from hiding the alert, so that mouseDown here can flash
    // instead and the user still has to answer.
    hideOnOutsideClick = false;

    box.setVisible (true);
    addChildComponent (box);

    for (auto* child : { static_cast<juce::Component*> (&title), static_cast<juce::Component*> (&message),
                         static_cast<juce::Component*> (&firstButton), static_cast<juce::Component*> (&secondButton) })
        box.addAndMakeVisible (child);

    box.setOpaque (false);
    firstButton.getProperties().set (tagProperty, 0);
    secondButton.getProperties().set (tagProperty, 1);
    firstButton.addListener (this);
    secondButton.addListener (this);
}

AlertPopup::~AlertPopup()
{
    firstButton.removeListener (this);
    secondButton.removeListener (this);
}

void AlertPopup::show (const juce::String& titleText, const juce::String& messageText, const juce::String& firstButtonText,
                       const juce::String& secondButtonText, Callback* newCallback)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and leave the
    // pointer dangling, so showing again with the same callback leaves it alone.
    if (newCallback != callback.get())
        callback.reset (newCallback);

    title.setText (titleText, juce::dontSendNotification);
    message.setText (messageText, juce::dontSendNotification);
    firstButton.setButtonText (firstButtonText);
    secondButton.setButtonText (secondButtonText);

    // The base class centres the box from its current size, so the size has to be settled first.
    layout();
    CustomPopup::show (nullptr);
}

void AlertPopup::layout()
{
    const int w = message.getText().length() > longMessageLength ? wideBoxWidth : narrowBoxWidth;
    // A box 400 wide becomes 247 high and one 430 wide becomes 265, the fraction being cut off.
    const int h = (int) (w / goldenRatio);
    box.setSize (w, h);

    title.setBounds (margin, titleTop, w - 2 * margin, titleHeight);
    message.setBounds (margin, messageTop, w - 2 * margin, h - 100);

    const bool twoButtons = secondButton.getButtonText().isNotEmpty();
    secondButton.setVisible (twoButtons);
    const int groupWidth = twoButtons ? buttonPairWidth : buttonWidth;

    // With w = 400, two buttons start at 100 and 220, leaving 40 between them. A single button
    // makes a group of 80 and starts at 160, in the middle.
    firstButton.setBounds ((w - groupWidth) / 2, h - buttonsFromBottom, buttonWidth, buttonHeight);
    secondButton.setBounds ((w + groupWidth) / 2 - buttonWidth, h - buttonsFromBottom, buttonWidth, buttonHeight);

    title.setFont (juce::Font (titleFontHeight, juce::Font::bold));
    title.setJustificationType (juce::Justification::centredTop);
}

void AlertPopup::buttonClicked (juce::Button* button)
{
    answer (button->getProperties().getWithDefault (tagProperty, 0));
}

void AlertPopup::returnKeyPressed()
{
    answer (firstButton.getProperties().getWithDefault (tagProperty, 0));
}

void AlertPopup::escapeKeyPressed()
{
    answer (firstButton.getProperties().getWithDefault (tagProperty, 0));
}

void AlertPopup::answer (int tag)
{
    // takeAnswer disables the box and fails on later calls, so a double click cannot run the
    // callback twice.
    if (! takeAnswer())
        return;

    if (callback != nullptr)
        callback->handle (tag);

    hide();
}

void AlertPopup::mouseDown (const juce::MouseEvent& e)
{
    if (isAnswerable() && isOutsideBox (e.getPosition()))
        flash();

    CustomPopup::mouseDown (e);
}

void AlertPopup::parentHierarchyChanged()
{
    CustomPopup::parentHierarchyChanged();
    layout();
}

} // namespace Halvorn
