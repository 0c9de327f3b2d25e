#pragma once

// The drawing functions of the artwork generator, one per kind of image, and the
// few helpers they share. Colours, fonts and sizes come from ArtworkStyle.h.

#include "ArtworkStyle.h"

namespace Artwork
{
//==============================================================================
// Fonts

/** Loads the Liberation Sans faces; false when a font file is missing. */
bool loadFonts (const juce::File& fontFolder);

juce::Font regularFont (float height);
juce::Font boldFont (float height);
juce::Font narrowBoldFont (float height);

/** Section title font, letter-spaced. */
juce::Font titleFont();

/** Control caption font. */
juce::Font captionFont();

//==============================================================================
// Shared shapes

/** A new image of the given size, cleared to transparent. */
juce::Image makeImage (int width, int height);

/** Fills a rectangle with a top-to-bottom gradient. */
void fillVertical (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom);

/** A recessed rounded well: dark fill, a shadow along its top, a faint rim below. */
void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill);

/** A lit or dim dot of a knob ring or an LED; intensity 0 (unlit) to 1 (fully lit). */
void drawDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour lit, float intensity);

/** Draws an image at full opacity: the graphics context would otherwise draw it with
    the alpha of the colour set last. */
void drawImageOpaque (juce::Graphics& g, const juce::Image& image, int x, int y);

//==============================================================================
// Images

/** The 865 x 555 editor background: panels, section titles, captions and the
    wells under every control of the layout table. */
juce::Image drawBackground();

enum class Sweep
{
    unidirectional, // lit from the lower-left end to the pointer
    bidirectional,  // lit from the top centre to the pointer
    zone            // a short lit arc around the pointer
};

/** A knob film strip of 45 frames of 50 x 50, each frame showing the knob over the
    background patch of its place. */
juce::Image drawKnobStrip (const juce::Image& background, juce::Rectangle<int> place, juce::Colour ring, Sweep sweep);

/** A two-frame switch strip: off (dim), then on (lit in the given colour). */
juce::Image drawSwitchStrip (int width, int height, const juce::String& text, juce::Colour lit);

/** The two-frame 24 x 24 enable switch: a round power button. */
juce::Image drawEnableStrip (juce::Colour lit);

/** The seven-frame equaliser type strip, 50 x 40 per frame: a small response curve of
    each type (low pass, high pass, band pass, notch, peak, low shelf, high shelf). */
juce::Image drawEqTypeStrip();

enum class HeaderGlyph
{
    previous,
    next,
    menu
};

/** A header button of two 35 x 35 frames: normal, then pressed. */
juce::Image drawHeaderButton (HeaderGlyph glyph);

/** The 204 x 32 product logo, normal or highlighted. */
juce::Image drawProductLogo (bool highlighted);

/** A tiled dark gradient texture, 50 pixels wide, for menus and dialogs. */
juce::Image drawGradientTexture (int height);

/** The 60 x 22 highlight glow stretched behind highlighted rows. */
juce::Image drawGlow();

/** The 600 x 433 about-box background. */
juce::Image drawAboutBackground();

/** The 200 x 38 maker logo. */
juce::Image drawMakerLogo (bool highlighted);

/** A 150 x 30 text link; the text's left edge at textX, its centre line at textY. */
juce::Image drawTextLink (const juce::String& text, float textX, float textY, bool highlighted);

/** The three text links of the about box, lined up on one column there. */
juce::Image drawMakerTextLink (bool highlighted);
juce::Image drawForumTextLink (bool highlighted);
juce::Image drawSupportTextLink (bool highlighted);

/** The 58 x 58 neutral social icon: two speech bubbles in a rounded square. */
juce::Image drawSocialIcon (bool highlighted);

} // namespace Artwork
