// Composes the editor's picture the way the window shows it (the background, then a
// frame of every control at its place, the value texts and the header) and checks
// that the artwork and the layout table belong together. The picture is written as
// a test artefact for a person to look at.

#include "core/display/VelmoraStringConvert.h"
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "editor/layout/ControlLayout.h"
#include "images/ImageProvider.h"

#include <gtest/gtest.h>

#include <set>

using namespace Halvorn;

namespace
{
constexpr float textBrightness = 0.5f;   // captions and titles are at least this bright
constexpr float wellBrightness = 0.075f; // wells are at most this bright on average

juce::Image load (const char* name)
{
    return BinaryData::ImageProvider().getImageForIdentifier (juce::var (juce::String (name)));
}

/** The values of the first factory preset, as the controls would show them. */
class PresetValues : public StringConvert::Parameters
{
public:
    PresetValues()
    {
        // The provider lives only as long as this constructor, so the name and the values are
        // copied out of the preset.
        VelmoraPresetProvider provider;
        const auto& preset = provider.getPreset (0);
        name = preset.getName();

        // A preset may hold fewer values than there are controls; the remaining ones show their
        // control default.
        for (int i = 0; i < kNumParameters; ++i)
            values[i] = i < preset.getNumProgramParameters() ? preset.getParameterValue (i) : getControlDefault (i);
    }

    float getParameter (int index) const override
    {
        // An index outside the table reads as 0 and never reaches the array.
        return juce::isPositiveAndBelow (index, kNumParameters) ? values[index] : 0.0f;
    }

    float getSampleRate() const override
    {
        return 44100.0f;
    }

    juce::String name;
    float values[kNumParameters]{};
};

// Of each free and synced pair exactly one control is hidden: the free one when the group's switch
// is exactly 1, the synced one otherwise. A control that belongs to no pair is never hidden.
bool isHiddenBySync (int index, const PresetValues& values)
{
    for (const auto& group : VelmoraTempoSyncGroups)
    {
        const bool synced = values.getParameter (group.syncSwitch) == 1.0f;

        for (int pair = 0; pair < group.numPairs; ++pair)
            if (index == (synced ? group.freeIndex[pair] : group.syncedIndex[pair]))
                return true;
    }

    return false;
}

juce::Rectangle<int> boundsOf (int index)
{
    const auto& row = controlLayoutRows[index];
    return { row.x, row.y, row.width, row.height };
}

// The value text's box overlaps the control's last two pixel rows and sticks out 10 pixels on
// either side. A control at (100, 50) of size 50 x 50 has its display at (90, 98), 70 x 14.
juce::Rectangle<int> displayOf (int index)
{
    const auto b = boundsOf (index);
    return { b.getX() - 10, b.getBottom() - 2, b.getWidth() + 20, 14 };
}

// The frame a film-strip control paints for a value: nearest frame, ties to even.
void drawFrame (juce::Graphics& g, const juce::Image& strip, juce::Rectangle<int> bounds, float value)
{
    // The control's height gives the frame count, so the strip must be at least that tall or the
    // division below is by zero. A 2250 pixel strip on a 50 pixel control has 45 frames, and value
    // 0.5 picks frame 22 (0.5 * 44).
    const auto frames = strip.getHeight() / bounds.getHeight();
    const auto frame = (int) std::nearbyint (value * (float) (frames - 1));
    // Taken from the strip again, because a frame may be slightly taller than the control: 75
    // pixels over a height of 35 make 2 frames of 37. The frame is then drawn unscaled from the
    // control's top left corner.
    const auto frameHeight = strip.getHeight() / frames;
    g.drawImage (strip, bounds.getX(), bounds.getY(), strip.getWidth(), frameHeight, 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

juce::Image composeEditorPicture (const PresetValues& values)
{
    // An Image is a shared handle to its pixels, so the drawing goes into a copy and leaves the
    // loaded background as it was.
    auto picture = load ("background_png").createCopy();
    juce::Graphics g (picture);
    const juce::Font displayFont ("Liberation Sans", 12.0f, juce::Font::plain);
    VelmoraLayout layout;

    // These strips must be in the layout before the loop below, which paints from layout.image.
    for (const auto& [index, strip] : switchStripRows)
        layout.image[index] = load (strip);

    for (int index = 0; index < kNumParameters; ++index)
    {
        if (isHiddenBySync (index, values))
            continue;

        const auto value = values.getParameter (index);
        const auto bounds = layout.bounds[index];
        // The converter gets the whole set of values, so a text can depend on other parameters or
        // the sample rate as well as on its own value.
        const VelmoraStringConvert text (index, &values);
        g.setFont (displayFont);
        g.setColour (layout.colour[index]);

        // A micro control has no picture: its value text fills its own bounds, and the frame
        // drawing below is skipped.
        if (layout.kind[index] == "micro")
        {
            g.drawText (text.convert (value), bounds.toFloat(), juce::Justification::centred, false);
            continue;
        }

        // A switch is on for any value above 0. Without this step 0.3 on a two-frame strip would
        // round to frame 0 and look off.
        drawFrame (g, layout.image[index], bounds, layout.kind[index] == "switch" ? (value > 0.0f ? 1.0f : 0.0f) : value);

        if (layout.kind[index] == "knob" && index != kOscWave)
            g.drawText (text.convert (value), displayOf (index).toFloat(), juce::Justification::centred, false);
    }

    drawFrame (g, load ("buttonprev01_png"), { 555, 0, 35, 35 }, 0.0f);
    drawFrame (g, load ("buttonnext01_png"), { 790, 0, 35, 35 }, 0.0f);
    drawFrame (g, load ("buttonprogram01_png"), { 824, 0, 35, 35 }, 0.0f);
    g.drawImageAt (load ("buttonvelmoralogonormal_png"), 29, 2);

    g.setColour (juce::Colour (0xffb6c7e0));
    g.setFont (juce::Font ("Liberation Sans", 15.0f, juce::Font::plain));
    g.drawText (values.name, juce::Rectangle<float> (595.0f, 10.0f, 190.0f, 20.0f), juce::Justification::centred, false);

    // A few rows of the program browser, the first one selected with the glow.
    VelmoraPresetProvider provider;
    juce::StringArray categories{ "All" };
    // Collects categories in order of first appearance, up to the seven rows shown. With fewer,
    // categories[row] below gives an empty string and that row stays blank.
    for (int i = 0; i < provider.getNumPresets() && categories.size() < 7; ++i)
        categories.addIfNotAlreadyThere (provider.getPreset (i).getCategory());

    g.setFont (juce::Font ("Liberation Sans", 13.0f, juce::Font::plain));
    for (int row = 0; row < 7; ++row)
    {
        // Rows are 16 pixels apart, so the last one runs from 145 to 161, inside the browser area
        // that the caption test expects to be free of text.
        const auto y = 49.0f + 16.0f * (float) row;
        if (row == 0)
        {
            g.setOpacity (0.6f);
            // The glow goes down before the row's texts, so they lie on top of it.
            g.drawImage (load ("glowblue_png"), juce::Rectangle<float> (574.0f, y, 60.0f, 16.0f));
            g.drawImage (load ("glowblue_png"), juce::Rectangle<float> (664.0f, y, 120.0f, 16.0f));
            g.setOpacity (1.0f);
        }

        g.setColour (row == 0 ? juce::Colour (0xff00ffff) : juce::Colour (0xffb6c7e0));
        g.drawText (categories[row], juce::Rectangle<float> (576.0f, y, 72.0f, 16.0f), juce::Justification::centredLeft, true);
        g.drawText (provider.getPreset (row).getName(), juce::Rectangle<float> (666.0f, y, 180.0f, 16.0f), juce::Justification::centredLeft, true);
    }

    return picture;
}

juce::Image composeAboutPicture()
{
    auto picture = load ("backgroundabout_png").createCopy();
    juce::Graphics g (picture);

    const std::pair<const char*, juce::Point<int>> buttons[] = {
        { "buttonfacebooklogonormal_png", { 400, 126 } },
        { "buttonhalvornlogonormal_png", { 328, 368 } },
        { "buttonhalvorntextlinkhighlight_png", { 289, 208 } },
        { "buttonforumtextlinknormal_png", { 246, 240 } },
        { "buttonsupporttextlinknormal_png", { 273, 256 } },
    };

    for (const auto& [name, position] : buttons)
        g.drawImageAt (load (name), position.x, position.y);

    g.setColour (juce::Colour (0xe6b6c9df));
    g.setFont (juce::Font ("Liberation Sans", 13.0f, juce::Font::plain));
    g.drawText ("1.2.5 OS X", juce::Rectangle<float> (30.0f, 58.0f, 220.0f, 20.0f), juce::Justification::centredTop, false);
    return picture;
}

// The area must not be empty, since the sum is divided by its size. Pixels outside the image read
// as transparent black and would pull the mean down.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();

    return sum / (float) (area.getWidth() * area.getHeight());
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    // Callers may pass areas that reach past the picture, such as the caption space above a
    // control near the top edge; only the part inside is counted.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getPerceivedBrightness() > textBrightness ? 1 : 0;

    return count;
}

// A failed assertion here marks the test as failed but leaves only this function, so the calling
// test carries on. ASSERT_TRUE also requires the return type to be void.
void writeArtefact (const juce::Image& image, const char* fileName)
{
    const auto file = juce::File (VELMORA_TEST_ARTEFACTS_DIR).getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}
} // namespace

TEST (EditorArtwork, EveryControlSitsOnAWellOfTheBackground)
{
    const auto background = load ("background_png");

    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto bounds = boundsOf (index);
        // Only the middle two fifths are measured, to keep the well's rim out of the mean: a 50 x
        // 50 control is sampled over 20 x 20. The minimum of 2 keeps the area from becoming empty
        // for very small controls.
        const auto centre = bounds.withSizeKeepingCentre (juce::jmax (2, bounds.getWidth() * 2 / 5), juce::jmax (2, bounds.getHeight() * 2 / 5));
        EXPECT_LT (meanBrightness (background, centre), wellBrightness) << "row " << index;
    }

    for (int index = 0; index < kNumParameters; ++index)
    {
        if (juce::String (controlLayoutRows[index].kind) == "knob" && index != kOscWave)
        {
            // The display is trimmed before measuring, for instance from 70 x 14 to 46 x 6.
            // kOscWave is left out because no value text is drawn for it.
            EXPECT_LT (meanBrightness (background, displayOf (index).reduced (12, 4)), wellBrightness) << "display of row " << index;
        }
    }
}

TEST (EditorArtwork, NoCaptionLiesUnderAControlOrAValueDisplay)
{
    const auto background = load ("background_png");

    for (int index = 0; index < kNumParameters; ++index)
    {
        // Stricter than a mean: a single bright pixel anywhere under the control fails, so even
        // the tip of a letter is caught.
        EXPECT_EQ (brightPixels (background, boundsOf (index)), 0) << "row " << index;

        if (juce::String (controlLayoutRows[index].kind) == "knob" && index != kOscWave)
        {
            EXPECT_EQ (brightPixels (background, displayOf (index)), 0) << "display of row " << index;
        }
    }

    // The header widgets and the program browser cover no text either.
    for (const auto& area : { juce::Rectangle<int> (555, 0, 35, 35), { 595, 10, 190, 20 }, { 790, 0, 35, 35 }, { 824, 0, 35, 35 }, { 570, 47, 281, 117 } })
        EXPECT_EQ (brightPixels (background, area), 0) << area.toString();
}

TEST (EditorArtwork, EveryKnobAndTextControlHasACaptionBesideIt)
{
    const auto background = load ("background_png");

    for (int index = 0; index < kNumParameters; ++index)
    {
        const juce::String kind (controlLayoutRows[index].kind);

        if (kind != "knob" && kind != "micro")
            continue;

        const auto bounds = boundsOf (index);
        // A caption may stand above the control or to its left. The two areas meet at the
        // control's top edge without overlapping, so no pixel counts twice, and together they need
        // at least seven bright ones.
        const juce::Rectangle<int> above (bounds.getX() - 4, bounds.getY() - 14, bounds.getWidth() + 8, 14);
        const juce::Rectangle<int> left (bounds.getX() - 50, bounds.getY(), 48, bounds.getHeight());
        EXPECT_GT (brightPixels (background, above) + brightPixels (background, left), 6) << "row " << index;
    }
}

TEST (EditorArtwork, ComposedPictureIsWrittenForALook)
{
    const PresetValues values;
    const auto picture = composeEditorPicture (values);
    // A picture of the wrong size ends the test here, before any file is written.
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 865, 555));

    writeArtefact (picture, "editor-artwork.png");
    writeArtefact (composeAboutPicture(), "about-artwork.png");
    EXPECT_TRUE (juce::File (VELMORA_TEST_ARTEFACTS_DIR).getChildFile ("editor-artwork.png").existsAsFile());
}
