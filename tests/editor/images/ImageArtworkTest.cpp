#include "editor/layout/ControlLayout.h"
#include "images/ImageProvider.h"
#include "ImageResourceTable.h"

#include <gtest/gtest.h>

namespace
{
juce::Image load (const char* name)
{
    return BinaryData::ImageProvider().getImageForIdentifier (juce::var (juce::String (name)));
}

juce::Image frameOf (const juce::Image& strip, int frame, int frames)
{
    const auto height = strip.getHeight() / frames;
    return strip.getClippedImage ({ 0, frame * height, strip.getWidth(), height });
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

TEST (ImageArtwork, EveryImageHasItsSizeFramesAndOpacity)
{
    for (const auto& spec : expectedImages())
    {
        SCOPED_TRACE (spec.name);
        const auto image = load (spec.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), spec.width);
        EXPECT_EQ (image.getHeight(), spec.height);
        EXPECT_EQ (image.getHeight() % spec.frames, 0);

        int transparentPixels = 0, visiblePixels = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                transparentPixels += alpha < 255 ? 1 : 0;
                visiblePixels += alpha > 0 ? 1 : 0;
            }
        }

        if (spec.opaque)
        {
            EXPECT_EQ (transparentPixels, 0);
        }

        // Nothing is blank: every image draws something.
        EXPECT_GT (visiblePixels, image.getWidth() * image.getHeight() / 20);
    }
}

TEST (ImageArtwork, EveryFrameOfAStripShowsSomethingElse)
{
    for (const auto& spec : expectedImages())
    {
        if (spec.frames < 2)
            continue;

        SCOPED_TRACE (spec.name);
        const auto strip = load (spec.name);

        for (int a = 0; a < spec.frames; ++a)
            for (int b = a + 1; b < spec.frames; ++b)
                EXPECT_FALSE (samePixels (frameOf (strip, a, spec.frames), frameOf (strip, b, spec.frames))) << "frames " << a << " and " << b;
    }
}

// A knob strip carries the background of its place: the edge of every frame matches
// the background wherever the layout puts that strip, so no seam shows.
TEST (ImageArtwork, KnobFramesLineUpWithTheBackgroundAtEveryPlace)
{
    const auto background = load ("background_png");

    for (int index = 0; index < Halvorn::kNumParameters; ++index)
    {
        const auto& row = Halvorn::controlLayoutRows[index];

        if (row.knobStrip == nullptr)
            continue;

        SCOPED_TRACE (row.knobStrip + (" at row " + std::to_string (index)));
        const auto strip = load (row.knobStrip);

        for (int frame = 0; frame < 45; ++frame)
        {
            const auto image = frameOf (strip, frame, 45);
            int worst = 0;

            for (int i = 0; i < 50; ++i)
            {
                for (const auto& [x, y] : { std::pair<int, int>{ i, 0 }, { i, 49 }, { 0, i }, { 49, i } })
                    worst = std::max (worst, largestChannelDifference (image.getPixelAt (x, y), background.getPixelAt (row.x + x, row.y + y)));
            }

            EXPECT_LE (worst, 2) << "frame " << frame;
        }
    }
}

// The pointer turns clockwise from lower left through the top to lower right: the
// brightest pixel of the knob's pointer ring moves that way.
TEST (ImageArtwork, KnobPointerSweepsFromLowerLeftOverTheTopToLowerRight)
{
    const auto strip = load ("knobblueunidirelight01_png");
    const auto brightestSpot = [&strip] (int frame)
    {
        const auto image = frameOf (strip, frame, 45);
        juce::Point<int> best;
        float bestBrightness = -1.0f;

        // The pointer tip lies on a circle of radius 12 to 14 around the centre.
        for (int y = 0; y < 50; ++y)
        {
            for (int x = 0; x < 50; ++x)
            {
                const auto distance = std::hypot (x + 0.5f - 25.0f, y + 0.5f - 25.0f);
                const auto brightness = image.getPixelAt (x, y).getPerceivedBrightness();

                if (distance > 8.0f && distance < 13.0f && brightness > bestBrightness)
                {
                    bestBrightness = brightness;
                    best = { x, y };
                }
            }
        }

        return best;
    };

    const auto start = brightestSpot (0), middle = brightestSpot (22), end = brightestSpot (44);
    EXPECT_LT (start.x, 25);
    EXPECT_GT (start.y, 25);
    EXPECT_NEAR (middle.x, 25, 2);
    EXPECT_LT (middle.y, 20);
    EXPECT_GT (end.x, 25);
    EXPECT_GT (end.y, 25);
}

// A strip named "dark" stands on a dark plate, one named "light" on a light panel.
TEST (ImageArtwork, KnobStripsStandOnTheShadeTheirNameSays)
{
    float brightestDark = 0.0f, dimmestLight = 1.0f;

    for (const auto& spec : expectedImages())
    {
        const juce::String name (spec.name);

        if (! name.startsWith ("knob"))
            continue;

        // The top corners of a frame show the panel beside the knob's well.
        const auto frame = frameOf (load (spec.name), 0, 45);
        const auto shade = (frame.getPixelAt (1, 1).getPerceivedBrightness() + frame.getPixelAt (48, 1).getPerceivedBrightness()) * 0.5f;

        if (name.contains ("dark01"))
            brightestDark = std::max (brightestDark, shade);
        else
            dimmestLight = std::min (dimmestLight, shade);
    }

    EXPECT_LT (brightestDark, dimmestLight);
}

// Frame 0 is off and dim; frame 1 is lit, green in the LFO section and cyan elsewhere.
TEST (ImageArtwork, SwitchesLightUpGreenInTheLfoSectionAndCyanElsewhere)
{
    for (const auto& spec : expectedImages())
    {
        const juce::String name (spec.name);

        if (! (name.startsWith ("sync") || name.startsWith ("trig") || name.startsWith ("bypass")))
            continue;

        SCOPED_TRACE (spec.name);
        const auto strip = load (spec.name);
        const auto off = frameOf (strip, 0, 2), on = frameOf (strip, 1, 2);
        juce::Colour brightestOn;
        float brightnessOn = 0.0f, brightnessOff = 0.0f;

        for (int y = 0; y < on.getHeight(); ++y)
        {
            for (int x = 0; x < on.getWidth(); ++x)
            {
                const auto pixel = on.getPixelAt (x, y);
                brightnessOn += pixel.getPerceivedBrightness();
                brightnessOff += off.getPixelAt (x, y).getPerceivedBrightness();

                if (pixel.getSaturation() > 0.5f && pixel.getPerceivedBrightness() > brightestOn.getPerceivedBrightness())
                    brightestOn = pixel;
            }
        }

        EXPECT_GT (brightnessOn, brightnessOff);

        if (name.contains ("lfo"))
        {
            EXPECT_GT (brightestOn.getGreen(), brightestOn.getBlue() + 60);
        }
        else
        {
            EXPECT_NEAR (brightestOn.getGreen(), brightestOn.getBlue(), 40);
        }
    }
}

// Frame k of the equaliser strip draws the response of type k: low pass, high pass,
// band pass, notch, peak, low shelf, high shelf.
TEST (ImageArtwork, EqualiserFramesShowTheirTypesInOrder)
{
    const auto strip = load ("eqtype01_png");
    ASSERT_TRUE (strip.isValid());

    for (int type = 0; type < 7; ++type)
    {
        const auto frame = frameOf (strip, type, 7);

        // Height of the curve in a column: the brightest pixel below the type's label.
        const auto level = [&frame] (int x)
        {
            int brightestRow = 0;
            float brightest = -1.0f;

            for (int y = 12; y < 37; ++y)
            {
                const auto brightness = frame.getPixelAt (x, y).getPerceivedBrightness();
                if (brightness > brightest)
                {
                    brightest = brightness;
                    brightestRow = y;
                }
            }

            return 40 - brightestRow; // higher up, louder
        };

        const auto low = level (7), middle = level (28), high = level (43); // low end, 1 kHz, high end
        SCOPED_TRACE ("type " + std::to_string (type) + ": " + std::to_string (low) + " " + std::to_string (middle) + " " + std::to_string (high));

        switch (type)
        {
            case 0:
                EXPECT_GT (low, high + 5);
                break; // low pass
            case 1:
                EXPECT_GT (high, low + 5);
                break; // high pass
            case 2:
                EXPECT_GT (middle, std::max (low, high) + 5);
                break; // band pass
            case 3:
                EXPECT_LT (middle, std::min (low, high) - 5);
                break; // notch
            case 4:
                EXPECT_GT (middle, std::max (low, high) + 2);
                break; // peak
            case 5:
                EXPECT_GT (low, high + 2);
                break; // low shelf
            default:
                EXPECT_GT (high, low + 2);
                break; // high shelf
        }
    }
}

// Unidirectional rings light up from the lower-left end, bidirectional ones from the
// top centre (nothing lit at the middle frame), the zone ring a short arc that moves.
TEST (ImageArtwork, KnobRingsLightTheirSweep)
{
    const auto litPixels = [] (const juce::Image& strip, int frame)
    {
        const auto image = frameOf (strip, frame, 45);
        int count = 0;

        for (int y = 0; y < 50; ++y)
        {
            for (int x = 0; x < 50; ++x)
            {
                const auto distance = std::hypot (x + 0.5f - 25.0f, y + 0.5f - 25.0f);
                const auto pixel = image.getPixelAt (x, y);

                if (distance > 18.5f && distance < 22.5f && pixel.getSaturation() > 0.5f && pixel.getPerceivedBrightness() > 0.55f)
                    ++count;
            }
        }

        return count;
    };

    const auto unidir = load ("knobblueunidirelight01_png");
    EXPECT_GT (litPixels (unidir, 0), 0);
    EXPECT_GT (litPixels (unidir, 22), 4 * litPixels (unidir, 0));
    EXPECT_GT (litPixels (unidir, 44), litPixels (unidir, 22) + litPixels (unidir, 0));

    const auto bidir = load ("knobbluebidirelight01_png");
    EXPECT_EQ (litPixels (bidir, 22), 0);
    EXPECT_GT (litPixels (bidir, 0), 0);
    EXPECT_NEAR (litPixels (bidir, 0), litPixels (bidir, 44), litPixels (bidir, 0) / 5);

    const auto zone = load ("knobbluezonealight01_png");
    for (const auto frame : { 0, 22, 44 })
    {
        EXPECT_GT (litPixels (zone, frame), 0) << frame;
        EXPECT_LT (litPixels (zone, frame), litPixels (unidir, 22)) << frame;
    }
}
