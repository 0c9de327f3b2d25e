/*
 * Draws the header's logo and round buttons, the menu background texture and a stretchable glow.
 * The logo is first drawn on a transparent image of its own, because its highlighted form derives
 * the glow from that image's shape and then puts the image on top. Buttons are strips of two
 * frames, normal above pressed. The texture and the glow are computed row by row or pixel by
 * pixel, with no random input that changes between runs.
 */
#include "Artwork.h"

namespace Artwork
{
namespace
{
// A soft coloured glow around whatever an image holds.
void drawGlowBehind (juce::Graphics& g, const juce::Image& content, juce::Colour colour, int radius)
{
    // The empty offset centres the shadow, so it spreads evenly on all sides. Only the shadow is
    // drawn; the caller must still paint the content over it.
    juce::DropShadow (colour, radius, {}).drawForImage (g, content);
}

// The product emblem: a wave turning from a sine into a saw inside a ring.
void drawEmblem (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto ring = area.reduced (1.0f);
    g.setColour (colour.withAlpha (0.9f));
    g.drawEllipse (ring, 1.6f);

    juce::Path wave;
    const auto inner = ring.reduced (ring.getWidth() * 0.2f);
    constexpr int points = 40;

    for (int i = 0; i <= points; ++i)
    {
        const auto t = (float) i / (float) points;
        const auto phase = t * juce::MathConstants<float>::twoPi;
        const auto sine = std::sin (phase);
        // Falls from 0 to -1, jumps to 1 at t = 0.5 and falls back to 0, so it meets the sine at
        // both ends. At t = 0.25 the sine is 1 and the saw -0.5, and the blend gives 1 - 1.5 *
        // 0.25 = 0.625. At t = 0.5 they are 0 and 1, giving 0.5.
        const auto saw = 1.0f - 2.0f * std::fmod (t + 0.5f, 1.0f);
        const auto y = sine + (saw - sine) * t; // morph along the way
        const juce::Point<float> p (inner.getX() + inner.getWidth() * t, inner.getCentreY() - y * inner.getHeight() * 0.4f);

        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }

    g.strokePath (wave, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Image drawLogoContent (bool highlighted)
{
    auto image = makeImage (204, 32);
    juce::Graphics g (image);
    const auto colour = highlighted ? Colours::cyan.interpolatedWith (juce::Colours::white, 0.35f) : Colours::paleBlue;

    drawEmblem (g, { 4.0f, 4.0f, 24.0f, 24.0f }, colour);

    const auto font = boldFont (Fonts::logoHeight).withExtraKerningFactor (0.22f);
    g.setFont (font);
    g.setGradientFill (juce::ColourGradient::vertical (colour.brighter (0.3f), 6.0f, highlighted ? Colours::cyan : Colours::paleBlue.interpolatedWith (Colours::lightBlue, 0.5f), 26.0f));
    g.drawText ("VELMORA", juce::Rectangle<float> (36.0f, 0.0f, 168.0f, 32.0f), juce::Justification::centredLeft, false);
    return image;
}
} // namespace

juce::Image drawProductLogo (bool highlighted)
{
    const auto content = drawLogoContent (highlighted);
    // Both states have the same size, so swapping them doesn't move the logo.
    auto image = makeImage (content.getWidth(), content.getHeight());
    juce::Graphics g (image);

    if (highlighted)
        drawGlowBehind (g, content, Colours::cyan.withAlpha (0.75f), 7);

    drawImageOpaque (g, content, 0, 0);
    return image;
}

juce::Image drawHeaderButton (HeaderGlyph glyph)
{
    constexpr int size = 35;
    auto strip = makeImage (size, size * 2);
    juce::Graphics g (strip);

    for (int frame = 0; frame < 2; ++frame)
    {
        const auto pressed = frame == 1;
        const juce::Rectangle<float> area (0.0f, (float) (frame * size), (float) size, (float) size);
        const auto button = area.reduced (5.0f);
        // Only the glyph uses this centre, so it drops half a pixel when pressed while the button
        // itself stays in place.
        const auto centre = button.getCentre().translated (0.0f, pressed ? 0.5f : 0.0f);

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (button.expanded (1.5f).translated (0.0f, 1.0f));
        // Pressing reverses the shading: the dark end moves to the top and the rim's highlight to
        // the bottom, so the button looks pushed in.
        const auto top = pressed ? juce::Colour (0xff0e1622) : juce::Colour (0xff2c3b51);
        const auto bottom = pressed ? juce::Colour (0xff1d2a3b) : juce::Colour (0xff121a26);
        g.setGradientFill (juce::ColourGradient::vertical (top, button.getY(), bottom, button.getBottom()));
        g.fillEllipse (button);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (button.expanded (0.5f), 1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colours::paleGrey.withAlpha (pressed ? 0.0f : 0.3f), button.getY(),
                                                           Colours::paleGrey.withAlpha (pressed ? 0.15f : 0.0f), button.getBottom()));
        g.drawEllipse (button.reduced (0.5f), 1.0f);

        juce::Path shape;

        switch (glyph)
        {
            case HeaderGlyph::previous:
                shape.addTriangle (centre.x - 4.5f, centre.y, centre.x + 3.5f, centre.y - 5.0f, centre.x + 3.5f, centre.y + 5.0f);
                break;
            case HeaderGlyph::next:
                shape.addTriangle (centre.x + 4.5f, centre.y, centre.x - 3.5f, centre.y - 5.0f, centre.x - 3.5f, centre.y + 5.0f);
                break;
            case HeaderGlyph::menu:
                // Bars sit at -4, 0 and 4 from the centre; subtracting 0.9, half their thickness,
                // centres each on its position.
                for (int line = -1; line <= 1; ++line)
                    shape.addRoundedRectangle (centre.x - 6.0f, centre.y + (float) line * 4.0f - 0.9f, 12.0f, 1.8f, 0.9f);
                break;
        }

        const auto colour = pressed ? Colours::cyan : Colours::lightBlue;

        if (pressed)
        {
            g.setColour (Colours::cyan.withAlpha (0.3f));
            g.strokePath (shape, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (colour);
        g.fillPath (shape);
    }

    return strip;
}

juce::Image drawGradientTexture (int height)
{
    constexpr int width = 50;
    auto image = makeImage (width, height);
    juce::Graphics g (image);

    // The same colours over every height, so short and tall menus look alike.
    fillVertical (g, image.getBounds().toFloat(), juce::Colour (0xff1c293c), juce::Colour (0xff060b12));

    // Brushed rows, the same across the width so that the texture tiles sideways.
    juce::Random random (0x7e47);
    for (int y = 0; y < height; ++y)
    {
        // One number per row from a fixed seed, so each run gives the same rows and a short
        // texture has the same streaks as the top of a tall one. The distance from 0.5 sets the
        // strength: 0.9 gives white at 0.016 alpha, 0.1 black at 0.016.
        const auto amount = random.nextFloat();
        g.setColour ((amount > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (amount - 0.5f) * 0.04f));
        g.fillRect (0, y, width, 1);
    }

    return image;
}

juce::Image drawGlow()
{
    constexpr int width = 60, height = 22;
    auto image = makeImage (width, height);
    const auto colour = Colours::ringBlue;

    // Both ends fade out over the outer 14 pixels; the middle column stretches.
    constexpr float endFade = 14.0f;

    for (int y = 0; y < height; ++y)
    {
        // Adding 0.5 samples at pixel centres, which makes the top and bottom halves mirror each
        // other. The bell curve is about 0.99 in the two middle rows and 0.09 in the outermost.
        const auto dy = ((float) y + 0.5f - height * 0.5f) / (height * 0.5f);
        const auto vertical = std::exp (-2.6f * dy * dy);

        for (int x = 0; x < width; ++x)
        {
            const auto fromEdge = juce::jmin ((float) x + 0.5f, (float) width - (float) x - 0.5f);
            // t reaches 1 from column 14 to column 45, so these columns are identical and can be
            // stretched without a visible seam. The cosine below eases the fade at both of its
            // ends.
            const auto t = juce::jlimit (0.0f, 1.0f, fromEdge / endFade);
            const auto horizontal = 0.5f - 0.5f * std::cos (t * juce::MathConstants<float>::pi);
            const auto alpha = 0.9f * vertical * horizontal;
            image.setPixelAt (x, y, colour.interpolatedWith (juce::Colours::white, 0.25f * vertical).withAlpha (alpha));
        }
    }

    return image;
}

} // namespace Artwork
