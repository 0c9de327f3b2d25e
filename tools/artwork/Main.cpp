// Draws every image of the plug-in into a folder, one PNG file per resource:
//
//     velmora_artwork <output folder> [font folder]
//
// scripts/artwork runs it into resources/images. The same sources and fonts give
// the same files.

#include "Artwork.h"

#include "editor/layout/ControlLayout.h"

#include <functional>

namespace
{
using namespace Artwork;

// Pairs a file name with a deferred drawing call. Nothing is drawn until main calls draw, so the
// finished images needn't all be held in memory at once.
struct Output
{
    juce::String fileName;
    std::function<juce::Image()> draw;
};

// Where a knob strip is first used: its frames carry the background of that place.
juce::Rectangle<int> firstPlaceOf (const juce::String& resourceName)
{
    // Rows without a knob strip hold a null pointer and must be skipped before the comparison. The
    // first match wins, so reordering the layout rows can change the background a shared strip is
    // drawn on.
    for (const auto& row : Halvorn::controlLayoutRows)
        if (row.knobStrip != nullptr && resourceName == row.knobStrip)
            return { row.x, row.y, row.width, row.height };

    // No row uses the strip. The empty rectangle then trips the size assertion in drawKnobStrip in
    // debug builds.
    return {};
}

// The strip's name says its ring colour and sweep: knob, colour, sweep, band, shade.
Output knobOutput (const juce::String& stem, const juce::Image& background)
{
    // Colour and sweep are found by substring, with blue and unidirectional as the fallbacks, so a
    // misspelt stem still yields a strip. For example, knobgreenbidircdark01 gives a green ring
    // that lights from the centre. The remaining letters only help to find the place.
    const auto ring = stem.contains ("green") ? Colours::ringGreen : (stem.contains ("purple") ? Colours::ringPurple : Colours::ringBlue);
    const auto sweep = stem.contains ("bidir") ? Sweep::bidirectional : (stem.contains ("zone") ? Sweep::zone : Sweep::unidirectional);
    // The layout names strips by resource identifier, with _png at the end, while the file name
    // ends in .png.
    const auto place = firstPlaceOf (stem + "_png");
    return { stem + ".png", [=]
             { return drawKnobStrip (background, place, ring, sweep); } };
}

// The background is passed in already drawn because it is both an output of its own and the source
// of the knob patches. The lambdas capture it by value; a juce::Image is a counted reference, so
// these copies share the same pixels.
juce::Array<Output> listOutputs (const juce::Image& background)
{
    juce::Array<Output> outputs;
    const auto add = [&outputs] (const char* stem, std::function<juce::Image()> draw)
    {
        outputs.add ({ juce::String (stem) + ".png", std::move (draw) });
    };

    add ("background", [background]
         { return background; });

    // Each stem must match a knobStrip entry in the control layout once _png is added, or no place
    // is found for it.
    for (const auto* stem : { "knobbluebidiradark01", "knobbluebidirbdark01", "knobbluebidirelight01", "knobbluebidirglight01",
                              "knobblueunidiradark01", "knobblueunidirbdark01", "knobblueunidirblight01", "knobblueunidircdark01",
                              "knobblueunidirddark01", "knobblueunidirdlight01", "knobblueunidirelight01", "knobblueunidirflight01",
                              "knobblueunidirglight01", "knobbluezonealight01", "knobgreenbidircdark01", "knobgreenbidirelight01",
                              "knobgreenbidirglight01", "knobgreenunidircdark01", "knobgreenunidirdlight01", "knobpurpleunidirdlight01",
                              "knobpurpleunidirflight01" })
        outputs.add (knobOutput (stem, background));

    // Switches: lit green in the LFO section, cyan elsewhere.
    add ("trigosc01", []
         { return drawSwitchStrip (55, 25, "TRIG", Colours::cyan); });
    add ("synclfo01", []
         { return drawSwitchStrip (60, 25, "SYNC", Colours::rowGreen); });
    add ("triglfo01", []
         { return drawSwitchStrip (60, 25, "TRIG", Colours::rowGreen); });

    for (const auto* stem : { "syncvibra01", "syncbleep01", "syncamp01", "synclpf01", "synchpf01", "syncdelay01" })
        add (stem, []
             { return drawSwitchStrip (60, 25, "SYNC", Colours::cyan); });

    for (const auto* stem : { "trigvibra01", "trigbleep01" })
        add (stem, []
             { return drawSwitchStrip (60, 25, "TRIG", Colours::cyan); });

    for (const auto* stem : { "bypassphaser01", "bypassdelay01", "bypasseq01" })
        add (stem, []
             { return drawEnableStrip (Colours::cyan); });

    add ("eqtype01", []
         { return drawEqTypeStrip(); });

    add ("buttonprev01", []
         { return drawHeaderButton (HeaderGlyph::previous); });
    add ("buttonnext01", []
         { return drawHeaderButton (HeaderGlyph::next); });
    add ("buttonprogram01", []
         { return drawHeaderButton (HeaderGlyph::menu); });
    add ("buttonvelmoralogonormal", []
         { return drawProductLogo (false); });
    add ("buttonvelmoralogohighlight", []
         { return drawProductLogo (true); });

    // The two textures differ only in height; the gradient stretches to fit, while the streaks
    // start with the same rows.
    add ("backgroundgradientdark", []
         { return drawGradientTexture (555); });
    add ("popupgradientdark", []
         { return drawGradientTexture (1600); });
    add ("glowblue", []
         { return drawGlow(); });

    add ("backgroundabout", []
         { return drawAboutBackground(); });
    add ("buttonhalvornlogonormal", []
         { return drawMakerLogo (false); });
    add ("buttonhalvornlogohighlight", []
         { return drawMakerLogo (true); });
    add ("buttonhalvorntextlinknormal", []
         { return drawMakerTextLink (false); });
    add ("buttonhalvorntextlinkhighlight", []
         { return drawMakerTextLink (true); });
    add ("buttonforumtextlinknormal", []
         { return drawForumTextLink (false); });
    add ("buttonforumtextlinkhighlight", []
         { return drawForumTextLink (true); });
    add ("buttonsupporttextlinknormal", []
         { return drawSupportTextLink (false); });
    add ("buttonsupporttextlinkhighlight", []
         { return drawSupportTextLink (true); });
    add ("buttonfacebooklogonormal", []
         { return drawSocialIcon (false); });
    add ("buttonfacebooklogohighlight", []
         { return drawSocialIcon (true); });

    return outputs;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // Written beside the target and moved over it, so a failed run leaves the old file.
    juce::TemporaryFile temporary (file);

    {
        // The inner block closes the stream before the move. Until then data may still sit in its
        // buffer, and some systems refuse to move an open file.
        juce::FileOutputStream stream (temporary.getFile());

        // Returning here destroys temporary, which deletes the unfinished file and leaves the
        // target alone.
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

// Returns 0 on success, 1 when fonts, folder or a file fail, and 2 for missing arguments. Fonts
// are loaded before anything is drawn, since the drawing code expects valid typefaces.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <output folder> [font folder]\n", argv[0]);
        return 2;
    }

    // getChildFile resolves a relative path against the working directory and takes an absolute
    // path as it is.
    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFolder (argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : juce::File (Fonts::folder));

    if (! loadFonts (fontFolder))
    {
        std::fprintf (stderr, "cannot load the Liberation Sans fonts from %s (Debian package fonts-liberation)\n", fontFolder.getFullPathName().toRawUTF8());
        return 1;
    }

    // An existing folder counts as success, so repeated runs into the same place work.
    if (! outputFolder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", outputFolder.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto background = drawBackground();
    int written = 0;

    for (const auto& output : listOutputs (background))
    {
        // The first failure ends the run. Files written before it are already replaced and later
        // ones keep their old content, so the folder can then hold a mix of both.
        if (! writePng (output.draw(), outputFolder.getChildFile (output.fileName)))
        {
            std::fprintf (stderr, "cannot write %s\n", output.fileName.toRawUTF8());
            return 1;
        }

        ++written;
    }

    std::printf ("%d images written to %s\n", written, outputFolder.getFullPathName().toRawUTF8());
    return 0;
}
