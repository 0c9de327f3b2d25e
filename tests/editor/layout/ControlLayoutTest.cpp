/*
 * Checks the static table controlLayoutRows, which gives each parameter its kind, place, text
 * colour and knob strip, and then the VelmoraLayout built from it. The first tests read the table
 * alone and hold it to rules that tie its columns together: kind to size and colour, and strip
 * name to colour and height. The last one constructs a VelmoraLayout and compares it row by row
 * with the table, including the decoded strips. Rows are addressed by parameter index throughout,
 * so the row order is part of what is tested.
 */
#include "editor/layout/ControlLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Halvorn;

namespace
{
// Does no range check: index must lie between 0 and kNumParameters - 1.
juce::Rectangle<int> boundsOf (int index)
{
    const auto& row = controlLayoutRows[index];
    return { row.x, row.y, row.width, row.height };
}

// Free and tempo-synced settings that share one place on the panel.
const std::pair<int, int> sharedPlaces[] = {
    { 30, 34 },
    { 31, 35 },
    { 32, 36 },
    { 33, 37 },
    { 41, 45 },
    { 42, 46 },
    { 43, 47 },
    { 44, 48 },
    { 52, 56 },
    { 53, 57 },
    { 54, 58 },
    { 55, 59 },
    { 64, 69 },
    { 65, 70 },
    { 66, 71 },
    { 68, 72 },
    { 75, 80 },
    { 76, 81 },
    { 77, 82 },
    { 79, 83 },
    { 85, 90 },
    { 86, 91 },
    { 87, 92 },
    { 89, 93 },
    { 102, 104 },
    { 103, 105 },
};
} // namespace

TEST (ControlLayout, KindsAndColoursAsCounted)
{
    // Looking up a missing kind adds it with a count of 0. The four lookups below can thus add no
    // more than their own names, and a size above 4 means that the table holds some other kind.
    std::map<std::string, int> kinds;
    std::map<int, std::set<int>> rowsByColour;

    for (int i = 0; i < kNumParameters; ++i)
    {
        ++kinds[controlLayoutRows[i].kind];
        rowsByColour[controlLayoutRows[i].colour].insert (i);
    }

    EXPECT_EQ (kinds["knob"], 55);
    EXPECT_EQ (kinds["micro"], 51);
    EXPECT_EQ (kinds["switch"], 14);
    EXPECT_EQ (kinds["option"], 2);
    EXPECT_EQ (kinds.size(), 4u);

    // The three ring colours add up to the knobs and micro controls: 89 + 12 + 5 = 106 = 55 + 51.
    // The remaining 16 rows are the white switches and options.
    EXPECT_EQ (rowsByColour[cyan].size(), 89u);
    EXPECT_EQ (rowsByColour[green], (std::set<int>{ 16, 19, 24, 30, 31, 32, 33, 34, 35, 36, 37, 62 }));
    EXPECT_EQ (rowsByColour[violet], (std::set<int>{ 10, 60, 61, 73, 121 }));

    for (int i = 0; i < kNumParameters; ++i)
    {
        const juce::String kind (controlLayoutRows[i].kind);
        EXPECT_EQ (controlLayoutRows[i].colour == white, kind == "switch" || kind == "option") << "row " << i;
    }
}

TEST (ControlLayout, SizesFollowTheKindAndBoundsFitTheEditor)
{
    // The editor is as large as background_png, 865 x 555.
    const juce::Rectangle<int> editor (0, 0, 865, 555);
    int rightmost = 0, lowest = 0;

    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto bounds = boundsOf (i);
        const juce::String kind (controlLayoutRows[i].kind);
        SCOPED_TRACE ("row " + std::to_string (i));

        EXPECT_TRUE (editor.contains (bounds));
        rightmost = std::max (rightmost, bounds.getRight());
        lowest = std::max (lowest, bounds.getBottom());

        if (kind == "micro")
        {
            EXPECT_EQ (bounds.getHeight(), 13);
            EXPECT_TRUE (bounds.getWidth() == 40 || bounds.getWidth() == 45 || bounds.getWidth() == 50) << bounds.getWidth();
        }
        else
        {
            // Knobs, switches and option selectors are as large as a frame of their strip.
            const auto isEnable = i == kPhaserEnable || i == kDelayEnable || i == kEqEnable;
            // The order of the choices matters: once knobs and options are ruled out, the rest are
            // told apart by index. The sizes match one frame of the images, for example 280 / 7 =
            // 40 for the option and 50 / 2 = 25 for the retrigger switch.
            const auto expected = kind == "knob"        ? juce::Point<int> (50, 50)
                                  : kind == "option"    ? juce::Point<int> (50, 40)
                                  : i == kOscRetrigMode ? juce::Point<int> (55, 25)
                                  : isEnable            ? juce::Point<int> (24, 24)
                                                        : juce::Point<int> (60, 25);
            EXPECT_EQ (juce::Point<int> (bounds.getWidth(), bounds.getHeight()), expected);
        }
    }

    // getRight() and getBottom() are one past the last pixel, so 865 - 852 = 13 columns and 555 -
    // 540 = 15 rows stay free.
    EXPECT_EQ (rightmost, 852);
    EXPECT_EQ (lowest, 540);
    EXPECT_EQ (boundsOf (kEqEnable).getRight(), 852);
}

TEST (ControlLayout, OnlyFreeAndSyncedTwinsSharePlaces)
{
    // Pairs are stored with the smaller index first, as the loops below only form pairs with a <
    // b. An entry written the other way round would not be found.
    std::set<std::pair<int, int>> expected (std::begin (sharedPlaces), std::end (sharedPlaces));

    for (int a = 0; a < kNumParameters; ++a)
        for (int b = a + 1; b < kNumParameters; ++b)
            EXPECT_EQ (boundsOf (a) == boundsOf (b), expected.count ({ a, b }) == 1) << a << " and " << b;

    // The release knobs stand one pixel into the sustain knobs beside them.
    for (const auto& [sustain, release] : { std::pair<int, int>{ 67, 68 }, { 78, 79 }, { 88, 89 } })
    {
        // Column 499 belongs to both knobs, since the sustain knob ends before 500.
        EXPECT_EQ (boundsOf (release).getX(), 499);
        EXPECT_EQ (boundsOf (sustain).getRight(), 500);
    }
}

TEST (ControlLayout, KnobStripNamesDescribeTheirPlace)
{
    // knob + ring colour + sweep + band letter + panel shade + "01_png"; the ring colour
    // goes with the row's text colour and the band letter with the knob's height.
    const std::map<LayoutColour, juce::String> ringOfColour{ { cyan, "blue" }, { green, "green" }, { violet, "purple" } };
    // Maps the top edge of a knob to its band letter. Band f is a range because the master level
    // knob stands at 460. An unknown height gives '?', which matches no strip name, so the row
    // fails.
    const auto bandOf = [] (int y)
    {
        return y == 90 ? 'a' : y == 170             ? 'b'
                           : y == 250               ? 'c'
                           : y == 330               ? 'd'
                           : y == 410               ? 'e'
                           : (y >= 450 && y <= 460) ? 'f'
                           : y == 490               ? 'g'
                                                    : '?';
    };

    std::set<juce::String> strips;
    int zoneRows = 0;

    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto& row = controlLayoutRows[i];
        const bool isKnob = juce::String (row.kind) == "knob";
        // The test stops here on a mismatch, as the steps below take the name apart.
        ASSERT_EQ (row.knobStrip != nullptr, isKnob) << "row " << i;

        if (! isKnob)
            continue;

        const juce::String name (row.knobStrip);
        strips.insert (name);
        zoneRows += name.contains ("zone") ? 1 : 0;

        const auto ring = ringOfColour.at (row.colour);
        ASSERT_TRUE (name.startsWith ("knob" + ring)) << name;
        ASSERT_TRUE (name.endsWith ("01_png")) << name;

        // Example: "knobblueunidirdlight01_png" leaves "unidirdlight", the sweep "unidir" leaves
        // "dlight", and that splits into band d (height 330) and shade "light".
        const auto rest = name.fromFirstOccurrenceOf ("knob" + ring, false, false).upToLastOccurrenceOf ("01_png", false, false);
        const auto sweep = rest.startsWith ("unidir") ? "unidir" : rest.startsWith ("bidir") ? "bidir"
                                                                                             : "zone";
        const auto bandAndShade = rest.fromFirstOccurrenceOf (sweep, false, false);

        EXPECT_EQ (bandAndShade[0], bandOf (row.y)) << "row " << i << " " << name;
        EXPECT_TRUE (bandAndShade.substring (1) == "dark" || bandAndShade.substring (1) == "light") << name;
    }

    // The 55 knobs share 21 strips, which is also the number of knob images in the expected image
    // list.
    EXPECT_EQ (strips.size(), 21u);
    EXPECT_EQ (zoneRows, 1);
    EXPECT_STREQ (controlLayoutRows[kOscWave].knobStrip, "knobbluezonealight01_png");
    EXPECT_STREQ (controlLayoutRows[kMasterLevel].knobStrip, "knobpurpleunidirflight01_png");
    EXPECT_EQ (controlLayoutRows[kMasterLevel].colour, violet);
    EXPECT_EQ (boundsOf (kMasterLevel), juce::Rectangle<int> (795, 460, 50, 50));
}

TEST (ControlLayout, TableLoadsOneSharedStripPerName)
{
    VelmoraLayout layout;
    std::map<juce::String, juce::Image> firstImageOfStrip;

    EXPECT_EQ (layout.palette[white], juce::Colour (0xffffffff));
    EXPECT_EQ (layout.palette[cyan], juce::Colour (0xff00ffff));
    EXPECT_EQ (layout.palette[green], juce::Colour (0xff00ff66));
    EXPECT_EQ (layout.palette[violet], juce::Colour (0xffe376ff));

    for (int i = 0; i < kNumParameters; ++i)
    {
        const auto& row = controlLayoutRows[i];
        SCOPED_TRACE ("row " + std::to_string (i));

        EXPECT_EQ (layout.kind[i], juce::String (row.kind));
        EXPECT_EQ (layout.bounds[i], boundsOf (i));
        EXPECT_EQ (layout.colour[i], layout.palette[row.colour]);

        // Rows without a strip must have a null image, and there is nothing more to compare.
        if (row.knobStrip == nullptr)
        {
            EXPECT_TRUE (layout.image[i].isNull());
            continue;
        }

        ASSERT_TRUE (layout.image[i].isValid());
        EXPECT_EQ (layout.image[i].getWidth(), 50);
        EXPECT_EQ (layout.image[i].getHeight(), 2250);

        // Rows that name the same strip hold the same decoded image.
        auto [entry, inserted] = firstImageOfStrip.emplace (row.knobStrip, layout.image[i]);
        // emplace keeps the earlier entry when the name is already there, so entry->second is the
        // image of the first row with that strip. The comparison is by shared pixel data, which a
        // second decoding of the same file would fail.
        if (! inserted)
        {
            EXPECT_TRUE (entry->second == layout.image[i]);
        }
    }

    EXPECT_EQ (firstImageOfStrip.size(), 21u);
}
