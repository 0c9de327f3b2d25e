// Scroll bars, buttons, text fields, combo boxes and labels of the plug-in's look: rounded
// rectangles with corner 8 and 2-pixel outlines inset by 1, in light blue at several alphas.

#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
namespace
{
constexpr float cornerSize = 8.0f;
constexpr float outlineThickness = 2.0f;

// drawScrollbarButton replaces the alpha, so just the red, green and blue of this value show.
const juce::Colour scrollArrowColour{ 0xffdcecff };

struct ButtonColours
{
    juce::Colour fill, outline;
};

ButtonColours buttonColours (bool isEnabled, bool isMouseOver, bool isButtonDown)
{
    if (isEnabled && isMouseOver)
        return { juce::Colour (0x59b6c7e0), juce::Colour (0xbfb6c7e0) };

    if (isEnabled && isButtonDown)
        return { juce::Colour (0xbfb6c7e0), juce::Colour (0xffb6c7e0) };

    // Reached by idle buttons and by disabled ones whatever their mouse state; the two share this
    // faint pair, and buttonTextColour is what tells them apart.
    return { juce::Colour (0x33b6c7e0), juce::Colour (0x99b6c7e0) };
}

juce::Colour buttonTextColour (bool isEnabled, bool isMouseOver)
{
    // Tested first, so hovering never brightens the text of a disabled button.
    if (! isEnabled)
        return juce::Colour (0x59b6c7e0);

    return isMouseOver ? juce::Colour (0xffb6c7e0) : juce::Colour (0xbfb6c7e0);
}

// A stroke straddles its path, so the inset keeps the whole line inside the component: at width
// 100 the path runs from 1 to 99 and the ink from 0 to 100. On an uninset rectangle the outer half
// of the line would be clipped away.
void strokeInsetOutline (juce::Graphics& g, int width, int height)
{
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, cornerSize, outlineThickness);
}

bool hasFocusWithin (juce::Component& component)
{
    // The true argument also counts focus held by a child component.
    return component.hasKeyboardFocus (true);
}
} // namespace

void VelmoraLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                              int buttonDirection, bool, bool, bool isButtonDown)
{
    const float w = (float) width;
    const float h = (float) height;
    juce::Path arrow;

    // 0 points up, 1 right, 2 down and 3 left, and the first corner of each triangle is the tip.
    // In a 10 by 10 button, direction 0 gives a tip at (5, 1) over a base from (0, 8) to (10, 8).
    switch (buttonDirection)
    {
        case 0:
            arrow.addTriangle (w * 0.5f, h * 0.1f, 0.0f, h * 0.8f, w, h * 0.8f);
            break;
        case 1:
            arrow.addTriangle (w * 0.8f, h * 0.5f, w * 0.3f, 0.0f, w * 0.3f, h);
            break;
        case 2:
            arrow.addTriangle (w * 0.5f, h * 0.9f, 0.0f, h * 0.2f, w, h * 0.2f);
            break;
        case 3:
            arrow.addTriangle (w * 0.2f, h * 0.5f, w * 0.7f, 0.0f, w * 0.7f, h);
            break;
        // Any other direction leaves the path empty, so the fill below draws nothing.
        default:
            break;
    }

    // The cast selects the overload of withAlpha that takes 0 to 255; the float overload expects 0
    // to 1.
    g.setColour (scrollArrowColour.withAlpha ((juce::uint8) (isButtonDown ? 0xff : 0x7f)));
    g.fillPath (arrow);
}

void VelmoraLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width,
                                        int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                        bool, bool isMouseDown)
{
    if (thumbSize <= 0)
        return;

    // The smaller side is the bar's thickness in either orientation. A bar 16 wide gets an inset
    // of 1, hence a thumb 14 wide with corner radius 5.6; at 15 or less the thumb fills the whole
    // thickness.
    const int inset = juce::jmin (width, height) > 15 ? 1 : 0;
    const auto colour = scrollBar.findColour (juce::ScrollBar::thumbColourId).withAlpha ((juce::uint8) (isMouseDown ? 0xb3 : 0x7f));
    g.setColour (colour);

    if (isScrollbarVertical)
    {
        const float thickness = (float) (width - 2 * inset);
        // thumbStartPosition already counts from the component's edge, so y is not added to it;
        // the horizontal case leaves out x in the same way.
        g.fillRoundedRectangle ((float) (x + inset), (float) (thumbStartPosition + inset), thickness,
                                (float) (thumbSize - 2 * inset), 0.4f * thickness);
    }
    else
    {
        const float thickness = (float) (height - 2 * inset);
        g.fillRoundedRectangle ((float) (thumbStartPosition + inset), (float) (y + inset), (float) (thumbSize - 2 * inset),
                                thickness, 0.4f * thickness);
    }
}

// The background colour handed in by the button is ignored; the pair from buttonColours decides
// both fill and outline. The outline is translucent in some states and goes on last, so the fill
// shows through it.
void VelmoraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool isMouseOverButton, bool isButtonDown)
{
    const auto colours = buttonColours (button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (colours.fill);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), cornerSize);

    g.setColour (colours.outline);
    strokeInsetOutline (g, button.getWidth(), button.getHeight());
}

void VelmoraLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOverButton, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (buttonTextColour (button.isEnabled(), isMouseOverButton));

    // The indents grow with the button but are capped by 4 pixels vertically and 0.6 of the font
    // height sideways. A 100 by 24 button has corner 12, so before the font cap a free side is
    // indented by 2 + 12 / 2 = 8 and a side joined to a neighbour by 2 + 12 / 4 = 5.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int corner = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));

    g.drawFittedText (button.getButtonText(), leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent,
                      button.getHeight() - 2 * yIndent, juce::Justification::centred, 2, 0.7f);
}

void VelmoraLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    loadBackgroundTexture();

    // Without a texture the field gets no background at all, and whatever lies behind it shows.
    if (backgroundTexture.isNull())
        return;

    auto* top = field.getTopLevelComponent();
    // The texture is anchored to the top-level component, not to the field, so each field shows
    // the part belonging to its height in the window. A field 120 pixels down gets offset -120
    // with focus and -150 without.
    const int topY = top == &field ? 0 : top->getLocalPoint (&field, juce::Point<int>()).y;

    // An unfocused field shows the texture a little further down, so focus shows as a shift
    // in shade.
    const int offset = hasFocusWithin (field) ? -topY : -30 - topY;

    // The fill repeats the image, so a negative offset leaves no bare strip.
    g.setTiledImageFill (backgroundTexture, 0, offset, 1.0f);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
}

void VelmoraLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    if (! field.isEnabled())
        return;

    // A read-only field can hold focus, for copying text say, but keeps the plain outline because
    // it takes no typing.
    const bool focused = hasFocusWithin (field) && ! field.isReadOnly();
    g.setColour (field.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    strokeInsetOutline (g, width, height);
}

juce::CaretComponent* VelmoraLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The text editor that asks for the caret takes ownership of it.
    return new juce::CaretComponent (keyFocusOwner);
}

void VelmoraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int, int, int,
                                       juce::ComboBox& box)
{
    // With false, focus inside a child such as the box's text label does not count, unlike in
    // hasFocusWithin.
    const bool focused = box.isEnabled() && box.hasKeyboardFocus (false);
    g.setColour (box.findColour (focused ? juce::ComboBox::buttonColourId : juce::ComboBox::outlineColourId));
    strokeInsetOutline (g, width, height);

    // A disabled box keeps its outline but loses the arrow.
    if (box.isEnabled())
    {
        // A downward arrow 12 wide and 9 high at fixed rows, whatever the box height.
        juce::Path arrow;
        arrow.addTriangle ((float) buttonX + 6.0f, 16.0f, (float) buttonX, 7.0f, (float) buttonX + 12.0f, 7.0f);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.fillPath (arrow);
    }
}

juce::Font VelmoraLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The cap takes hold at a height of 18, where 0.85 of the height is 15.3; a box 17 high still
    // gets 14.45.
    return juce::Font (juce::jmin (15.0f, (float) box.getHeight() * 0.85f));
}

juce::Label* VelmoraLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label.
    auto* label = new juce::Label (juce::String(), juce::String());
    label->setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    return label;
}

void VelmoraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves a roughly square area at the right for the arrow: in a 120 by 24 box the label is 99
    // wide and ends at 100. The font is set here too because it depends on the box's height.
    label.setBounds (1, 1, box.getWidth() + 3 - box.getHeight(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font VelmoraLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

} // namespace Halvorn
