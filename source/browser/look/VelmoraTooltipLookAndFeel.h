#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** Lays a tooltip out in 14-pixel plain text with 4 pixels between lines, broken into lines
    of similar length none wider than maxWidth. Used both to size and to draw a tip, so the
    two always agree. */
juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour, int maxWidth);

/** The look of the shared tooltip window: a dark translucent rounded panel with light text. */
class VelmoraTooltipLookAndFeel : public juce::LookAndFeel_V1
{
public:
    VelmoraTooltipLookAndFeel() = default;

    /** Stores the tooltip window's colours in the look: a near-black translucent panel, light
        text, no outline. The owning window calls it right after construction. */
    void setColours();

    /** The window size for a tip: the layout plus 15 pixels at each side, and 8 above and
        below for one line or 15 for more. */
    static void getTooltipSize (const juce::String& tipText, int& width, int& height);

    /** The tip's size from getTooltipSize, placed beside the pointer: right of it and below
        it in the screen's upper left half, left of it and above it otherwise, kept within
        parentArea. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** The width both callers lay tips out for. */
    static constexpr int maximumTextWidth = 360;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraTooltipLookAndFeel)
};

} // namespace Halvorn
