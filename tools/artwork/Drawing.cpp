/*
 * Holds the loaded typefaces and the basic drawing helpers that the artwork shares. loadFonts
 * fills one static set of typefaces, and the font functions read from it, so it has to succeed
 * before any text is drawn. The drawing helpers keep no state of their own; they paint on the
 * Graphics they are given, and some leave its colour or opacity changed.
 */
#include "Artwork.h"

namespace Artwork
{
namespace
{
struct LoadedFonts
{
    juce::Typeface::Ptr regular, bold, narrowBold;
};

LoadedFonts& getFonts()
{
    static LoadedFonts fonts;
    return fonts;
}

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;

    // An unreadable file gives null, which loadFonts turns into its false result.
    if (! file.loadFileAsData (data))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height)
{
    // Catches, in debug builds, a font asked for before loadFonts has succeeded.
    jassert (typeface != nullptr);
    return juce::Font (typeface).withHeight (height);
}
} // namespace

bool loadFonts (const juce::File& fontFolder)
{
    auto& fonts = getFonts();
    fonts.regular = loadTypeface (fontFolder.getChildFile (Fonts::regular));
    fonts.bold = loadTypeface (fontFolder.getChildFile (Fonts::bold));
    fonts.narrowBold = loadTypeface (fontFolder.getChildFile (Fonts::narrowBold));
    return fonts.regular != nullptr && fonts.bold != nullptr && fonts.narrowBold != nullptr;
}

juce::Font regularFont (float height)
{
    return fontFrom (getFonts().regular, height);
}

juce::Font boldFont (float height)
{
    return fontFrom (getFonts().bold, height);
}

juce::Font narrowBoldFont (float height)
{
    return fontFrom (getFonts().narrowBold, height);
}

juce::Font titleFont()
{
    return boldFont (Fonts::titleHeight).withExtraKerningFactor (Fonts::titleKerning);
}

juce::Font captionFont()
{
    return narrowBoldFont (Fonts::captionHeight).withExtraKerningFactor (Fonts::captionKerning);
}

// The image starts cleared to transparent. Strips rely on that, because margins and rounded
// corners are never painted.
juce::Image makeImage (int width, int height)
{
    // A software image, so that pixels come out the same on every machine.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    return image;
}

void fillVertical (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRect (area);
}

void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);

    // Light falls from above: the upper lip casts a shadow into the well and the
    // lower edge catches a little light.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path shape;
    shape.addRoundedRectangle (area, corner);
    // The shadow below is a plain rectangle; this clip is what keeps it inside the rounded
    // corners.
    g.reduceClipRegion (shape);

    // Limits the shadow in shallow wells: a height of 37 gives the full 5 pixels, a height of 8
    // only 3.6.
    const auto shadowDepth = juce::jmin (5.0f, area.getHeight() * 0.45f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.55f), area.getY(),
                                                       juce::Colours::black.withAlpha (0.0f), area.getY() + shadowDepth));
    g.fillRect (area.withHeight (shadowDepth));

    g.setColour (Colours::lightBlue.withAlpha (0.09f));
    g.drawRoundedRectangle (area.reduced (0.5f).translated (0.0f, 0.5f), corner, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void drawDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour lit, float intensity)
{
    intensity = juce::jlimit (0.0f, 1.0f, intensity);

    const auto unlit = Colours::ringUnlit;
    g.setColour (unlit);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));

    if (intensity <= 0.0f)
        return;

    // The halo first, then the bright core.
    const auto haloRadius = radius * 2.6f;
    juce::ColourGradient halo (lit.withAlpha (0.45f * intensity), centre, lit.withAlpha (0.0f), centre.translated (haloRadius, 0.0f), true);
    g.setGradientFill (halo);
    g.fillEllipse (juce::Rectangle<float> (haloRadius * 2.0f, haloRadius * 2.0f).withCentre (centre));

    g.setColour (unlit.interpolatedWith (lit.interpolatedWith (juce::Colours::white, 0.35f), intensity));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

void drawImageOpaque (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    // Images are drawn with the opacity of the current fill, so a translucent colour set earlier
    // would make the image translucent too.
    g.setOpacity (1.0f);
    g.drawImageAt (image, x, y);
}

} // namespace Artwork
