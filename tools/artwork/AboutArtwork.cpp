/*
 * Draws the pictures of the about box in memory: one opaque backdrop and a set of transparent
 * overlays for its logo, links and icon. The backdrop is painted back to front, so the order of
 * its calls decides what covers what. Overlays come in a normal and a highlighted version of the
 * same size, chosen by a flag, so one can replace the other in place. The backdrop's captions and
 * the link texts both take their positions from one set of link constants, which keeps them level
 * across separate images. Apart from those constants no state is shared, and fonts and colours
 * come from the shared artwork helpers.
 */
#include "Artwork.h"

namespace Artwork
{
namespace
{
// The canvas, its gradients, the border and the width of the waves follow these two values; text,
// rule and captions have fixed coordinates and stay put when the size changes.
constexpr int aboutWidth = 600;
constexpr int aboutHeight = 433;

// Where the about box's link buttons sit, and where in each of them its text starts,
// so that the three text links line up on one column.
constexpr float linkColumn = 300.0f;
struct LinkPlace
{
    float x, y;  // the button's top left corner in the box
    float textY; // centre line of the text inside the 30-pixel button
};
// Adding y and textY gives the text centre in the box: 222, 249 and 277 for the three links. The
// forum and support buttons overlap between y 256 and 270, but their texts sit high and low in
// them and stay apart.
constexpr LinkPlace makerLink{ 289.0f, 208.0f, 14.0f };
constexpr LinkPlace forumLink{ 246.0f, 240.0f, 9.0f };
constexpr LinkPlace supportLink{ 273.0f, 256.0f, 21.0f };

// The area needs a width above zero, because x = 0 is visited even in an empty area and t would
// then be 0 / 0.
void drawWaves (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Decorative waveforms drifting across the lower part of the box.
    for (int wave = 0; wave < 7; ++wave)
    {
        juce::Path path;
        const auto amplitude = 10.0f + 4.0f * (float) wave;
        const auto cycles = 1.2f + 0.23f * (float) wave;
        const auto phase = 0.7f * (float) wave;

        // Steps of 3 pixels end exactly on the right edge only when the width is a multiple of 3,
        // as 600 is.
        for (int x = 0; x <= (int) area.getWidth(); x += 3)
        {
            const auto t = (float) x / area.getWidth();
            // The last factor lets each wave grow from 40% of its amplitude at the left to all of
            // it at the right. The largest amplitude is 34, so around the centre at 345 the lines
            // stay between 311 and 379, inside the band from 300 to 390.
            const auto y = area.getCentreY() + amplitude * std::sin (juce::MathConstants<float>::twoPi * cycles * t + phase) * (0.4f + 0.6f * t);
            if (x == 0)
                path.startNewSubPath (area.getX() + (float) x, y);
            else
                path.lineTo (area.getX() + (float) x, y);
        }

        g.setColour (Colours::ringBlue.withAlpha (0.03f + 0.012f * (float) wave));
        g.strokePath (path, juce::PathStrokeType (1.2f));
    }
}

// The text box reaches 120 pixels to the left of the given edge; longer text does not fit and gets
// no ellipsis.
void drawTextRight (juce::Graphics& g, const juce::String& text, float right, float centreY)
{
    g.drawText (text, juce::Rectangle<float> (right - 120.0f, centreY - 8.0f, 120.0f, 16.0f), juce::Justification::centredRight, false);
}
} // namespace

juce::Image drawAboutBackground()
{
    auto image = makeImage (aboutWidth, aboutHeight);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();

    fillVertical (g, bounds, juce::Colour (0xff1b283a), juce::Colour (0xff060b13));
    // A radial glow: the second point only sets the radius, 320 pixels. It fades to the same blue
    // at zero alpha, so the hue does not shift towards the rim.
    juce::ColourGradient sheen (Colours::ringBlue.withAlpha (0.10f), 480.0f, 60.0f, Colours::ringBlue.withAlpha (0.0f), 480.0f + 320.0f, 60.0f, true);
    g.setGradientFill (sheen);
    g.fillRect (bounds);
    drawWaves (g, { 0.0f, 300.0f, (float) aboutWidth, 90.0f });

    g.setColour (Colours::lightBlue.withAlpha (0.3f));
    g.drawRect (bounds, 1.0f);

    // Product logo, the version line under it (drawn by the editor at 30, 58) and a rule.
    drawImageOpaque (g, drawProductLogo (false), 28, 22);
    g.setGradientFill (juce::ColourGradient::horizontal (Colours::lightBlue.withAlpha (0.5f), 30.0f, Colours::lightBlue.withAlpha (0.0f), 570.0f));
    g.fillRect (30.0f, 92.0f, 540.0f, 1.0f);

    // Description and credits.
    g.setColour (Colours::lightBlue);
    g.setFont (regularFont (12.5f));
    // The scale of 1.0 forbids squeezing the letters, so a longer description has to wrap within
    // three lines of 330 pixels.
    g.drawFittedText ("A monophonic synthesiser with a five-voice unison oscillator, two filters with their own envelopes, "
                      "three modulators, tube drive, phaser, dual delay and equaliser.",
                      juce::Rectangle<int> (30, 108, 330, 48), juce::Justification::topLeft, 3, 1.0f);

    g.setColour (Colours::paleBlue);
    g.setFont (titleFont());
    g.drawText ("CREDITS", juce::Rectangle<float> (30.0f, 172.0f, 150.0f, 16.0f), juce::Justification::centredLeft, false);

    const char* const credits[][2] = {
        { "Design and DSP", "Halvorn Audio" },
        { "Sound design", "Ines Marvik, Tarjei Holm" },
        { "Artwork", "Halvorn studio" },
    };

    // The count must match the rows of the table above. Rows land at y 196, 216 and 236, and the
    // names end at x 240, just left of the forum button at 246.
    for (int i = 0; i < 3; ++i)
    {
        const auto y = 196.0f + 20.0f * (float) i;
        g.setColour (Colours::lightBlue.withAlpha (0.6f));
        g.setFont (regularFont (11.0f));
        g.drawText (credits[i][0], juce::Rectangle<float> (30.0f, y, 95.0f, 16.0f), juce::Justification::centredLeft, false);
        g.setColour (Colours::lightBlue);
        g.drawText (credits[i][1], juce::Rectangle<float> (125.0f, y, 115.0f, 16.0f), juce::Justification::centredLeft, false);
    }

    // Captions of the link buttons, right-aligned against the column of link texts.
    g.setColour (Colours::lightBlue.withAlpha (0.6f));
    g.setFont (captionFont().withHeight (10.5f));
    // Captions end at x 288. A highlighted link's backing starts 4 pixels left of its text, at
    // 296, so 8 pixels stay clear between them.
    drawTextRight (g, "WEB", linkColumn - 12.0f, makerLink.y + makerLink.textY);
    drawTextRight (g, "FORUM", linkColumn - 12.0f, forumLink.y + forumLink.textY);
    drawTextRight (g, "SUPPORT", linkColumn - 12.0f, supportLink.y + supportLink.textY);
    drawTextRight (g, "FOLLOW", 388.0f, 155.0f);

    g.setColour (Colours::lightBlue.withAlpha (0.55f));
    g.setFont (regularFont (10.5f));
    g.drawText ("A product of", juce::Rectangle<float> (330.0f, 348.0f, 200.0f, 16.0f), juce::Justification::centredLeft, false);
    g.drawText (juce::CharPointer_UTF8 ("\xc2\xa9 Halvorn. All rights reserved."), juce::Rectangle<float> (30.0f, 400.0f, 260.0f, 16.0f), juce::Justification::centredLeft, false);
    return image;
}

juce::Image drawMakerLogo (bool highlighted)
{
    constexpr int width = 200, height = 38;
    auto content = makeImage (width, height);
    {
        // The inner scope ends this context before the finished picture is read below for its glow
        // and its copy.
        juce::Graphics g (content);
        const auto colour = highlighted ? Colours::cyan.interpolatedWith (juce::Colours::white, 0.3f) : Colours::paleBlue;

        // Emblem: an "H" of two bars and a bridge inside a hexagon.
        juce::Path hexagon;
        const juce::Point<float> centre (19.0f, 19.0f);
        for (int corner = 0; corner < 6; ++corner)
        {
            // The extra 30 degrees turn a corner to the top and the bottom, leaving upright sides
            // at about x 6 and 32, parallel to the bars of the letter.
            const auto angle = juce::MathConstants<float>::pi / 3.0f * (float) corner + juce::MathConstants<float>::pi / 6.0f;
            const juce::Point<float> p (centre.x + 15.0f * std::cos (angle), centre.y + 15.0f * std::sin (angle));
            if (corner == 0)
                hexagon.startNewSubPath (p);
            else
                hexagon.lineTo (p);
        }
        hexagon.closeSubPath();
        g.setColour (colour);
        g.strokePath (hexagon, juce::PathStrokeType (1.8f));
        g.fillRect (12.0f, 11.0f, 3.0f, 16.0f);
        g.fillRect (23.0f, 11.0f, 3.0f, 16.0f);
        g.fillRect (15.0f, 17.5f, 8.0f, 3.0f);

        g.setFont (boldFont (20.0f).withExtraKerningFactor (0.3f));
        g.drawText ("HALVORN", juce::Rectangle<float> (42.0f, 0.0f, 158.0f, (float) height), juce::Justification::centredLeft, false);
    }

    // The logo goes into a second image because the glow is made from the finished shape and has
    // to lie beneath it.
    auto image = makeImage (width, height);
    juce::Graphics g (image);

    if (highlighted)
        juce::DropShadow (Colours::cyan.withAlpha (0.7f), 6, {}).drawForImage (g, content);

    drawImageOpaque (g, content, 0, 0);
    return image;
}

// Keep textY between 8 and 22, so that the 16-pixel text box stays inside the 30-pixel height; the
// links here use 9, 14 and 21.
juce::Image drawTextLink (const juce::String& text, float textX, float textY, bool highlighted)
{
    constexpr int width = 150, height = 30;
    auto image = makeImage (width, height);
    juce::Graphics g (image);

    auto font = regularFont (12.5f);
    // Measured before any squeezing and capped one pixel short of the image edge, so the backing
    // and underline of an overlong text do not run on past it.
    const auto textWidth = juce::jmin (font.getStringWidthFloat (text), (float) width - textX - 1.0f);
    const juce::Rectangle<float> area (textX, textY - 8.0f, (float) width - textX, 16.0f);

    if (highlighted)
    {
        g.setColour (Colours::cyan.withAlpha (0.18f));
        g.fillRoundedRectangle (area.withWidth (textWidth).expanded (4.0f, 0.0f), 4.0f);
    }

    g.setColour (highlighted ? Colours::cyan : Colours::lightBlue);
    g.setFont (font);
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);

    if (highlighted)
        g.fillRect (textX, textY + 6.0f, textWidth, 1.0f);

    return image;
}

juce::Image drawSocialIcon (bool highlighted)
{
    constexpr int size = 58;
    auto image = makeImage (size, size);
    juce::Graphics g (image);
    const auto colour = highlighted ? Colours::cyan : Colours::lightBlue;
    const auto square = juce::Rectangle<float> (4.0f, 4.0f, 50.0f, 50.0f);

    g.setColour (colour.withAlpha (highlighted ? 0.16f : 0.06f));
    g.fillRoundedRectangle (square, 12.0f);
    g.setColour (colour.withAlpha (0.85f));
    // Insetting by half the 2-pixel stroke puts the outline's outer edge on the edge of the fill,
    // and the corner radius shrinks by the same pixel.
    g.drawRoundedRectangle (square.reduced (1.0f), 11.0f, 2.0f);

    // Two speech bubbles: a conversation, no one's trade mark.
    const auto bubble = [] (juce::Rectangle<float> body, bool tailLeft)
    {
        juce::Path path;
        path.addRoundedRectangle (body, body.getHeight() * 0.45f);
        const auto x = tailLeft ? body.getX() + body.getWidth() * 0.25f : body.getRight() - body.getWidth() * 0.25f;
        // The tail's base overlaps the body by one pixel so that no seam shows. For the front
        // bubble x is 19, the base runs from 15 to 23 at y 30, and the tip is at 14, 37.
        path.addTriangle (x - 4.0f, body.getBottom() - 1.0f, x + 4.0f, body.getBottom() - 1.0f, x + (tailLeft ? -5.0f : 5.0f), body.getBottom() + 6.0f);
        return path;
    };

    g.setColour (colour.withAlpha (0.45f));
    // The fainter bubble goes first, so the brighter one overlaps it and reads as nearer.
    g.fillPath (bubble ({ 23.0f, 25.0f, 22.0f, 14.0f }, false));
    g.setColour (colour.withAlpha (0.95f));
    g.fillPath (bubble ({ 13.0f, 16.0f, 24.0f, 15.0f }, true));
    return image;
}

// Texts of the link buttons, placed so that they line up on the link column.
juce::Image drawMakerTextLink (bool highlighted)
{
    // Subtracting the button's left edge turns the box column into an image coordinate: 300 - 289
    // = 11. Moving a button therefore leaves its text on the column.
    return drawTextLink ("www.halvorn.example", linkColumn - makerLink.x, makerLink.textY, highlighted);
}

juce::Image drawForumTextLink (bool highlighted)
{
    // Here the text starts at 54, leaving 96 pixels, the least of the three links, so a longer
    // address is squeezed here first.
    return drawTextLink ("forum.halvorn.example", linkColumn - forumLink.x, forumLink.textY, highlighted);
}

juce::Image drawSupportTextLink (bool highlighted)
{
    return drawTextLink ("support@halvorn.example", linkColumn - supportLink.x, supportLink.textY, highlighted);
}

} // namespace Artwork
