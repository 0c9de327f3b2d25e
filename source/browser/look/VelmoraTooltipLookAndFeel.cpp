#include "browser/look/VelmoraTooltipLookAndFeel.h"

namespace Halvorn
{
namespace
{
// A layout taller than one line of text is "tall" and gets more room and rounder corners.
constexpr float oneLineHeight = 20.0f;
constexpr int horizontalMargin = 15;
constexpr int tallVerticalMargin = 15;
constexpr int shortVerticalMargin = 8;
constexpr float tallCornerRadius = 10.0f;
constexpr float shortCornerRadius = 6.0f;

// The pointer stays clear of the tip: it opens this far right of / left of and below /
// above the pointer.
constexpr int offsetRight = 24;
constexpr int offsetLeft = 12;
constexpr int offsetVertical = 6;
} // namespace

void VelmoraTooltipLookAndFeel::setColours()
{
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xd9000c19));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffdbe3f0));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0x00000000));
}

juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour, int maxWidth)
{
    juce::AttributedString string;
    string.append (text, juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain), colour);
    string.setJustification (juce::Justification::left);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setLineSpacing (4.0f);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, (float) maxWidth);
    return layout;
}

void VelmoraTooltipLookAndFeel::getTooltipSize (const juce::String& tipText, int& width, int& height)
{
    const auto layout = layoutTooltipText (tipText, juce::Colours::black, maximumTextWidth);
    const bool tall = (float) (int) layout.getHeight() > oneLineHeight;

    width = (int) (layout.getWidth() + (float) (2 * horizontalMargin));
    height = (int) (layout.getHeight() + (float) (2 * (tall ? tallVerticalMargin : shortVerticalMargin)));
}

juce::Rectangle<int> VelmoraTooltipLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                  juce::Rectangle<int> parentArea)
{
    int w = 0, h = 0;
    getTooltipSize (tipText, w, h);

    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + offsetLeft) : screenPos.x + offsetRight;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + offsetVertical) : screenPos.y + offsetVertical;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VelmoraTooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto layout = layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId), maximumTextWidth);
    const bool tall = layout.getHeight() > oneLineHeight;
    const float radius = tall ? tallCornerRadius : shortCornerRadius;
    const auto background = findColour (juce::TooltipWindow::backgroundColourId);

    if (! juce::Desktop::canUseSemiTransparentWindows())
    {
        // Without a compositor a desktop window cannot show what lies behind it: its
        // transparent pixels would come out black. Fill it square with the panel colour as
        // it looks over a dark window instead.
        g.fillAll (juce::Colours::black.overlaidWith (background));
    }

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, radius);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 0.9f * radius, 2.0f);

    layout.draw (g, juce::Rectangle<float> ((float) horizontalMargin, (float) (tall ? tallVerticalMargin : shortVerticalMargin),
                                            layout.getWidth(), layout.getHeight()));
}

} // namespace Halvorn
