/*
 * Draws the film strips for the knobs, switches, enable buttons and equaliser types, with the
 * frames stacked from top to bottom. Each strip function makes one transparent image, opens a
 * Graphics on it and loops over the frames. Knob frames start from a patch of the panel background
 * and turn the frame index into a pointer angle and a brightness per ring dot, while equaliser
 * frames plot a computed filter response. Switch and equaliser frames carry text, so loadFonts
 * must have succeeded before they are drawn.
 */
#include "Artwork.h"

#include <complex>

namespace Artwork
{
namespace
{
constexpr int knobSize = 50;

// Angles run clockwise from straight up; y grows downwards, so the cosine is subtracted. With
// radius 10, 90 degrees lies 10 to the right of the centre.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float degreesFromTop)
{
    const auto radians = juce::degreesToRadians (degreesFromTop);
    return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
}

// How brightly ring dot j shows at frame k. There are two frames per dot, so the
// next dot fades in over the frame between two dots.
float dotIntensity (Sweep sweep, int dot, int frame)
{
    // The frame at which the pointer reaches this dot; using both counts less one puts the last
    // dot on the last frame.
    const auto dotFrame = (float) (dot * (Shapes::knobFrames - 1)) / (float) (Shapes::ringDots - 1);
    const auto framesPerDot = (float) (Shapes::knobFrames - 1) / (float) (Shapes::ringDots - 1);
    const auto centreFrame = (float) (Shapes::knobFrames - 1) * 0.5f;
    const auto k = (float) frame;

    switch (sweep)
    {
        case Sweep::unidirectional:
            // With two frames per dot, a dot at frame 10 gives 0 at frame 8, 0.5 at frame 9 and 1
            // from frame 10 on. Dot 0 is therefore lit even at frame 0.
            return juce::jlimit (0.0f, 1.0f, (k - dotFrame) / framesPerDot + 1.0f);

        case Sweep::bidirectional:
            // Dots right of the centre light as the frame rises to them, dots left of it as the
            // frame falls to them. A dot one spacing from the centre frame gets -1 + 1 = 0 there,
            // so the ring is dark in the middle position.
            if (dotFrame > centreFrame)
                return juce::jlimit (0.0f, 1.0f, (k - dotFrame) / framesPerDot + 1.0f);
            if (dotFrame < centreFrame)
                return juce::jlimit (0.0f, 1.0f, (dotFrame - k) / framesPerDot + 1.0f);
            return 0.0f;

        case Sweep::zone:
            // A spot of light that follows the pointer. With two frames per dot, distances of 0,
            // 1, 2 and 3 frames give 1, 1, 0.5 and 0. On a dot's frame that is one full dot and
            // two half ones, between dots two full ones: 2 in total either way, so the spot
            // doesn't flicker as it moves.
            return juce::jlimit (0.0f, 1.0f, 1.5f - std::abs (k - dotFrame) / framesPerDot);
    }

    return 0.0f;
}

// value (0 to 1) turns the pointer and frame lights the ring, so both must describe the same
// position. Layers go from back to front, and one moved earlier could be covered by those after
// it.
void drawKnob (juce::Graphics& g, juce::Point<float> centre, float value, juce::Colour ring, Sweep sweep, int frame)
{
    const auto sweepStart = -Shapes::sweepDegrees * 0.5f;
    const auto pointerAngle = sweepStart + Shapes::sweepDegrees * value;

    // Ring of dots.
    for (int dot = 0; dot < Shapes::ringDots; ++dot)
    {
        const auto angle = sweepStart + Shapes::sweepDegrees * (float) dot / (float) (Shapes::ringDots - 1);
        const auto position = onCircle (centre, Shapes::ringRadius, angle);
        // Integer halving finds the middle when ringDots is odd: of 31 dots, index 15 has 15 on
        // each side. This dot looks the same in every frame, as a mark for the neutral position.
        const auto isCentre = sweep == Sweep::bidirectional && dot == Shapes::ringDots / 2;

        if (isCentre)
        {
            g.setColour (Colours::lightBlue.withAlpha (0.55f));
            g.fillEllipse (juce::Rectangle<float> (Shapes::dotRadius * 2.2f, Shapes::dotRadius * 2.2f).withCentre (position));
        }
        else
        {
            drawDot (g, position, Shapes::dotRadius, ring, dotIntensity (sweep, dot, frame));
        }
    }

    // Shadow under the knob.
    const auto shadowCentre = centre.translated (0.0f, 2.5f);
    // A radial gradient whose second point sets the radius, 3 pixels beyond the knob. The stop at
    // 0.75 still has 0.55 alpha, so most of the fade happens in the outer quarter.
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.7f), shadowCentre, juce::Colours::black.withAlpha (0.0f),
                                 shadowCentre.translated (Shapes::knobRadius + 3.0f, 0.0f), true);
    shadow.addColour (0.75, juce::Colours::black.withAlpha (0.55f));
    g.setGradientFill (shadow);
    g.fillEllipse (juce::Rectangle<float> ((Shapes::knobRadius + 3.0f) * 2.0f, (Shapes::knobRadius + 3.0f) * 2.0f).withCentre (shadowCentre));

    // Body with a knurled edge that turns with the knob.
    const auto body = juce::Rectangle<float> (Shapes::knobRadius * 2.0f, Shapes::knobRadius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient::vertical (Colours::knobTop, body.getY(), Colours::knobBottom, body.getBottom()));
    g.fillEllipse (body);

    constexpr int ridges = 30;
    for (int ridge = 0; ridge < ridges; ++ridge)
    {
        const auto angle = pointerAngle + 360.0f * (float) ridge / (float) ridges;
        // Depends on the absolute angle, so the light stays put while the ridges turn under it. It
        // is 1 at -20 degrees, just left of the top, and 0 opposite at 160.
        const auto light = 0.5f + 0.5f * std::cos (juce::degreesToRadians (angle + 20.0f));
        g.setColour (juce::Colours::black.interpolatedWith (Colours::paleGrey, light).withAlpha (0.22f));
        g.drawLine (juce::Line<float> (onCircle (centre, Shapes::capRadius + 0.8f, angle), onCircle (centre, Shapes::knobRadius - 0.6f, angle)), 1.0f);
    }

    g.setGradientFill (juce::ColourGradient::vertical (Colours::paleGrey.withAlpha (0.45f), body.getY(), Colours::paleGrey.withAlpha (0.0f), body.getCentreY()));
    g.drawEllipse (body.reduced (0.5f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (body.expanded (0.5f), 1.0f);

    // Cap, slightly concave: darker on top, lighter below.
    const auto cap = juce::Rectangle<float> (Shapes::capRadius * 2.0f, Shapes::capRadius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient::vertical (Colours::capBottom, cap.getY(), Colours::capTop, cap.getBottom()));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawEllipse (cap, 0.8f);
    g.setGradientFill (juce::ColourGradient::vertical (Colours::paleGrey.withAlpha (0.0f), cap.getCentreY(), Colours::paleGrey.withAlpha (0.22f), cap.getBottom()));
    g.drawEllipse (cap.reduced (0.8f), 0.8f);

    // Pointer: a bright line from near the centre to the edge of the body.
    const auto inner = onCircle (centre, 4.0f, pointerAngle);
    const auto outer = onCircle (centre, Shapes::knobRadius - 1.5f, pointerAngle);
    juce::Path pointer;
    pointer.startNewSubPath (inner);
    pointer.lineTo (outer);
    // The dark stroke comes first and is wider, which leaves an outline of (3.4 - 1.9) / 2 = 0.75
    // on each side of the bright one.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (pointer, juce::PathStrokeType (3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colours::paleBlue);
    g.strokePath (pointer, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (ring.interpolatedWith (juce::Colours::white, 0.3f));
    g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (onCircle (centre, Shapes::knobRadius - 2.2f, pointerAngle)));
}

void drawSwitchFace (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const auto corner = juce::jmin (4.0f, area.getHeight() * 0.3f);
    const auto top = on ? juce::Colour (0xff2a3b52) : juce::Colour (0xff222f41);
    const auto bottom = on ? juce::Colour (0xff151f2d) : juce::Colour (0xff111925);

    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (area.expanded (0.5f), corner, 1.0f);
    g.setGradientFill (juce::ColourGradient::vertical (Colours::paleGrey.withAlpha (0.28f), area.getY(), Colours::paleGrey.withAlpha (0.0f), area.getCentreY()));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

//==============================================================================
// Equaliser response curves: the magnitude of each biquad type at a few settings
// that show its shape well, on a log frequency axis from 20 Hz to 20 kHz.

constexpr double curveSampleRate = 48000.0;

struct Biquad
{
    // designBiquad fills these by position, so their order matters. a0 is not normalised to 1; the
    // division in magnitudeDb takes care of it.
    double b0, b1, b2, a0, a1, a2;

    double magnitudeDb (double frequency) const
    {
        const auto w = juce::MathConstants<double>::twoPi * frequency / curveSampleRate;
        const std::complex<double> z1 = std::polar (1.0, -w);
        const auto z2 = z1 * z1;
        const auto h = (b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2);
        // The floor of 1e-6 is -120 dB. It keeps the logarithm finite where the response is zero,
        // as at the centre of the notch.
        return 20.0 * std::log10 (juce::jmax (1.0e-6, std::abs (h)));
    }
};

// The settings rows, the cases below and eqTypeLabels share one order, 0 to 6. A new type needs an
// entry in each, and a higher count in drawEqTypeStrip.
Biquad designBiquad (int type)
{
    // Common audio-filter formulas; frequency, Q and gain chosen to show each shape.
    struct Setting
    {
        double frequency, q, gainDb;
    };
    constexpr Setting settings[] = {
        { 900.0, 1.6, 0.0 },   // low pass, with a little resonance
        { 900.0, 1.6, 0.0 },   // high pass
        { 1000.0, 0.9, 0.0 },  // band pass
        { 1000.0, 0.9, 0.0 },  // notch
        { 1000.0, 1.8, 12.0 }, // peak
        { 250.0, 0.7, 10.0 },  // low shelf
        { 4000.0, 0.7, 10.0 }, // high shelf
    };
    const auto [frequency, q, gainDb] = settings[juce::jlimit (0, 6, type)];
    const auto w0 = juce::MathConstants<double>::twoPi * frequency / curveSampleRate;
    const auto cosW = std::cos (w0);
    const auto alpha = std::sin (w0) / (2.0 * q);
    // The square root of the linear gain, since the peak and shelf formulas apply it twice. For
    // the 12 dB peak a is about 2, and at the centre frequency the response is (alpha * a) /
    // (alpha / a) = a * a, about 4, which is 12 dB again.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto shelfAlpha = std::sin (w0) / 2.0 * std::sqrt (2.0);
    const auto rootA = 2.0 * std::sqrt (a) * shelfAlpha;

    switch (type)
    {
        case 0:
            // At 0 Hz numerator and denominator both sum to 2 - 2 * cosW, so the passband sits at
            // 0 dB. At 900 Hz the magnitude equals q, and 1.6 makes a hump of about 4 dB.
            return { (1 - cosW) / 2, 1 - cosW, (1 - cosW) / 2, 1 + alpha, -2 * cosW, 1 - alpha };
        case 1:
            return { (1 + cosW) / 2, -(1 + cosW), (1 + cosW) / 2, 1 + alpha, -2 * cosW, 1 - alpha };
        case 2:
            return { alpha, 0, -alpha, 1 + alpha, -2 * cosW, 1 - alpha };
        case 3:
            return { 1, -2 * cosW, 1, 1 + alpha, -2 * cosW, 1 - alpha };
        case 4:
            return { 1 + alpha * a, -2 * cosW, 1 - alpha * a, 1 + alpha / a, -2 * cosW, 1 - alpha / a };
        case 5:
            // At 0 Hz this reduces to a * a, the full 10 dB. The high shelf below has the signs of
            // its cosine terms swapped, which moves the lift to the top end.
            return { a * ((a + 1) - (a - 1) * cosW + rootA), 2 * a * ((a - 1) - (a + 1) * cosW), a * ((a + 1) - (a - 1) * cosW - rootA),
                     (a + 1) + (a - 1) * cosW + rootA, -2 * ((a - 1) + (a + 1) * cosW), (a + 1) + (a - 1) * cosW - rootA };
        default:
            return { a * ((a + 1) + (a - 1) * cosW + rootA), -2 * a * ((a - 1) + (a + 1) * cosW), a * ((a + 1) + (a - 1) * cosW - rootA),
                     (a + 1) - (a - 1) * cosW + rootA, 2 * ((a - 1) - (a + 1) * cosW), (a + 1) - (a - 1) * cosW - rootA };
    }
}

const char* const eqTypeLabels[] = { "LP", "HP", "BP", "NOTCH", "PEAK", "LO SHELF", "HI SHELF" };

void drawEqFrame (juce::Graphics& g, juce::Rectangle<float> frame, int type)
{
    const auto screen = frame.reduced (1.5f);
    drawWell (g, screen, 4.0f, Colours::display);

    const auto plot = screen.reduced (3.0f, 4.0f).withTrimmedTop (5.0f);
    const double lowest = 20.0, highest = 20000.0;
    const double topDb = 15.0, bottomDb = -27.0;

    // Equal frequency ratios take equal widths: 1 kHz lands at log (50) / log (1000), about 0.57
    // of the way across.
    const auto xOf = [&] (double frequency)
    {
        return plot.getX() + plot.getWidth() * (float) (std::log (frequency / lowest) / std::log (highest / lowest));
    };
    // Levels beyond the range are clamped, so the notch's dip stops at the bottom edge of the
    // plot. 0 dB lies 15 / 42, about 0.36, of the height down.
    const auto yOf = [&] (double db)
    {
        return plot.getY() + plot.getHeight() * (float) ((topDb - juce::jlimit (bottomDb, topDb, db)) / (topDb - bottomDb));
    };

    // Grid: decades and the 0 dB line.
    g.setColour (Colours::lightBlue.withAlpha (0.10f));
    for (double decade : { 100.0, 1000.0, 10000.0 })
        g.fillRect (juce::Rectangle<float> (std::round (xOf (decade)), plot.getY(), 1.0f, plot.getHeight()));
    g.setColour (Colours::lightBlue.withAlpha (0.22f));
    g.fillRect (juce::Rectangle<float> (plot.getX(), std::round (yOf (0.0)), plot.getWidth(), 1.0f));

    const auto filter = designBiquad (type);
    juce::Path curve;
    constexpr int points = 90;

    for (int i = 0; i <= points; ++i)
    {
        // Even steps in log frequency give even steps in x: i = 45 is about 632 Hz, halfway
        // across.
        const auto frequency = lowest * std::pow (highest / lowest, (double) i / points);
        const juce::Point<float> p (xOf (frequency), yOf (filter.magnitudeDb (frequency)));

        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    juce::Path area (curve);
    area.lineTo (plot.getRight(), plot.getBottom());
    area.lineTo (plot.getX(), plot.getBottom());
    area.closeSubPath();

    // Clip regions can only shrink, and the whole strip shares one Graphics. Without restoring the
    // state, the next frame would fall outside this frame's clip and stay empty.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (screen.toNearestInt().reduced (1));
    g.setGradientFill (juce::ColourGradient::vertical (Colours::cyan.withAlpha (0.28f), plot.getY(), Colours::cyan.withAlpha (0.03f), plot.getBottom()));
    g.fillPath (area);
    g.setColour (Colours::cyan.withAlpha (0.25f));
    g.strokePath (curve, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Colours::cyan.interpolatedWith (juce::Colours::white, 0.2f));
    g.strokePath (curve, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (Colours::lightBlue.withAlpha (0.8f));
    g.setFont (narrowBoldFont (7.5f).withExtraKerningFactor (0.05f));
    g.drawText (eqTypeLabels[type], screen.reduced (3.0f, 1.5f).withHeight (8.0f), juce::Justification::centredLeft, false);
}
} // namespace

// The panel behind the knob is baked into the frames, so a strip only suits places whose
// background looks like the one at place.
juce::Image drawKnobStrip (const juce::Image& background, juce::Rectangle<int> place, juce::Colour ring, Sweep sweep)
{
    jassert (place.getWidth() == knobSize && place.getHeight() == knobSize);

    auto strip = makeImage (knobSize, knobSize * Shapes::knobFrames);
    juce::Graphics g (strip);
    const auto patch = background.getClippedImage (place);

    for (int frame = 0; frame < Shapes::knobFrames; ++frame)
    {
        // Origin and clip both build on the current state, so each frame has to restore them.
        // Otherwise frame 2 would start at y 150 instead of 100. The clip keeps a frame's glow and
        // shadow out of its neighbours.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, frame * knobSize);
        g.reduceClipRegion (0, 0, knobSize, knobSize);
        drawImageOpaque (g, patch, 0, 0);
        drawKnob (g, { knobSize * 0.5f, knobSize * 0.5f }, (float) frame / (float) (Shapes::knobFrames - 1), ring, sweep, frame);
    }

    return strip;
}

// Frame 0 is off, frame 1 on. There is no clip here, so parts must fit their frame: the lamp's
// halo reaches 2.4 * 2.6 = 6.24 pixels, within the 12.5 that a height of 25 allows.
juce::Image drawSwitchStrip (int width, int height, const juce::String& text, juce::Colour lit)
{
    auto strip = makeImage (width, height * 2);
    juce::Graphics g (strip);

    for (int frame = 0; frame < 2; ++frame)
    {
        const auto on = frame == 1;
        const juce::Rectangle<float> area (0.0f, (float) (frame * height), (float) width, (float) height);
        const auto face = area.reduced (2.0f, 2.0f);
        drawSwitchFace (g, face, on);

        const auto ledCentre = juce::Point<float> (face.getX() + 8.0f, face.getCentreY());
        drawDot (g, ledCentre, 2.4f, lit, on ? 1.0f : 0.0f);

        g.setColour (on ? lit.interpolatedWith (juce::Colours::white, 0.25f) : Colours::lightBlue.withAlpha (0.6f));
        g.setFont (narrowBoldFont (Fonts::switchHeight).withExtraKerningFactor (0.12f));
        g.drawText (text, face.withTrimmedLeft (13.0f), juce::Justification::centred, false);
    }

    return strip;
}

juce::Image drawEnableStrip (juce::Colour lit)
{
    constexpr int size = 24;
    auto strip = makeImage (size, size * 2);
    juce::Graphics g (strip);

    for (int frame = 0; frame < 2; ++frame)
    {
        const auto on = frame == 1;
        const juce::Rectangle<float> area (0.0f, (float) (frame * size), (float) size, (float) size);
        const auto button = area.reduced (2.0f);
        const auto centre = button.getCentre();

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (on ? 0xff2a3b52 : 0xff222f41), button.getY(), juce::Colour (0xff111925), button.getBottom()));
        g.fillEllipse (button);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawEllipse (button.expanded (0.5f), 1.0f);
        g.setGradientFill (juce::ColourGradient::vertical (Colours::paleGrey.withAlpha (0.3f), button.getY(), Colours::paleGrey.withAlpha (0.0f), centre.y));
        g.drawEllipse (button.reduced (0.5f), 1.0f);

        // Power symbol: an open ring and a bar through its gap.
        const auto colour = on ? lit.interpolatedWith (juce::Colours::white, 0.2f) : Colours::lightBlue.withAlpha (0.45f);
        juce::Path symbol;
        constexpr float radius = 5.0f;
        // Angles run clockwise from the top, so 35 to 325 degrees leaves a 70 degree gap there.
        // The bar starts its own sub-path, or a line would join it to the end of the arc.
        symbol.addCentredArc (centre.x, centre.y + 0.5f, radius, radius, 0.0f, juce::degreesToRadians (35.0f), juce::degreesToRadians (325.0f), true);
        symbol.startNewSubPath (centre.x, centre.y - 6.0f);
        symbol.lineTo (centre.x, centre.y - 0.5f);

        if (on)
        {
            g.setColour (lit.withAlpha (0.3f));
            g.strokePath (symbol, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        g.setColour (colour);
        g.strokePath (symbol, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    return strip;
}

juce::Image drawEqTypeStrip()
{
    constexpr int width = 50, height = 40, types = 7;
    auto strip = makeImage (width, height * types);
    juce::Graphics g (strip);

    for (int type = 0; type < types; ++type)
        drawEqFrame (g, { 0.0f, (float) (type * height), (float) width, (float) height }, type);

    return strip;
}

} // namespace Artwork
