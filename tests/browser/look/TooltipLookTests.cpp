// The tooltip look in a real tooltip window: size and placement for a short and a long tip.

#include "browser/BrowserTestUtils.h"

#include "browser/look/VelmoraTooltipLookAndFeel.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
const juce::String shortTip ("Cutoff frequency");
const juce::String longTip ("Sets how far the filter envelope moves the cutoff frequency. Turn it up for sharp plucks "
                            "and sweeping pads, down for a steady tone that follows only the cutoff knob.");

juce::Rectangle<int> expectedSize (const juce::String& tip, bool& tall)
{
    const auto layout = layoutTooltipText (tip, juce::Colours::black, 360);
    tall = (int) layout.getHeight() > 20;
    return { 0, 0, (int) (layout.getWidth() + 30.0f), (int) (layout.getHeight() + (tall ? 30.0f : 16.0f)) };
}
} // namespace

TEST (TooltipLook, LayoutBreaksLongTipsIntoBalancedLinesWithin360Pixels)
{
    const auto layout = layoutTooltipText (longTip, juce::Colours::white, 360);
    ASSERT_GE (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 360.0f);

    float shortest = 1.0e6f, longest = 0.0f;
    for (int i = 0; i < layout.getNumLines() - 1; ++i) // the last line may run short
    {
        const auto width = layout.getLine (i).getLineBoundsX().getLength();
        shortest = juce::jmin (shortest, width);
        longest = juce::jmax (longest, width);
    }
    EXPECT_GT (shortest, 0.8f * longest);

    EXPECT_EQ (layoutTooltipText (shortTip, juce::Colours::white, 360).getNumLines(), 1);
}

TEST (TooltipLook, WindowSizeAndPlacementForShortAndLongTips)
{
    TestWindow editor;
    juce::TooltipWindow window (nullptr, 1000);
    VelmoraTooltipLookAndFeel look;
    look.setColours();
    window.setOpaque (false);
    window.setLookAndFeel (&look);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Case
    {
        juce::String tip;
        juce::String name;
    };

    for (const auto& c : { Case{ shortTip, "short" }, Case{ longTip, "long" } })
    {
        bool tall = false;
        const auto size = expectedSize (c.tip, tall);
        EXPECT_EQ (tall, c.name == "long");

        // In the screen's upper left the tip opens right of and below the pointer ...
        const juce::Point<int> upperLeft (screen.getX() + 200, screen.getY() + 150);
        window.displayTip (upperLeft, c.tip);
        EXPECT_TRUE (window.isOnDesktop() && window.isVisible());
        EXPECT_EQ (window.getScreenBounds(), size.withPosition (upperLeft.x + 24, upperLeft.y + 6)) << c.name;

        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        writeArtefact (image, "look_tooltip_" + c.name);

        // Without a compositor (as here) the window cannot be transparent: its corners carry
        // the panel colour instead of undefined pixels.
        if (! juce::Desktop::canUseSemiTransparentWindows())
        {
            EXPECT_LE (rgbDistance (image.getPixelAt (0, 0), juce::Colour (0xff000c19)), 12) << image.getPixelAt (0, 0).toString();
        }

        // ... a dark panel with light text, 15 pixels in from the left.
        const auto panel = image.getPixelAt (5, size.getHeight() / 2);
        EXPECT_LE (rgbDistance (panel, juce::Colour (0xff000c19)), 12) << panel.toString();
        const auto text = brightestPixel (image, { 15, 0, size.getWidth() - 30, size.getHeight() });
        EXPECT_GT (text.getBrightness(), 0.7f) << text.toString();
        EXPECT_LT (brightestPixel (image, { 0, 0, 14, size.getHeight() }).getBrightness(), 0.3f);

        // ... and in the lower right, left of and above it.
        const juce::Point<int> lowerRight (screen.getRight() - 200, screen.getBottom() - 150);
        window.displayTip (lowerRight, c.tip);
        EXPECT_EQ (window.getScreenBounds(), size.withPosition (lowerRight.x - size.getWidth() - 12, lowerRight.y - size.getHeight() - 6)) << c.name;

        window.hideTip();
    }

    // Near an edge the tip stays on the screen.
    const auto bounds = look.getTooltipBounds (longTip, { screen.getRight() - 5, screen.getY() + 5 }, screen);
    EXPECT_TRUE (screen.contains (bounds));

    window.setLookAndFeel (nullptr);
}
