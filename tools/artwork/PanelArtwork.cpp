#include "Artwork.h"

#include "core/parameters/ParameterTable.h"
#include "editor/layout/ControlLayout.h"

namespace Artwork
{
namespace
{
constexpr int editorWidth = 865;
constexpr int editorHeight = 555;
constexpr int headerHeight = 38;

//==============================================================================
// Panels. Light panels are raised, dark plates are sunk into the panel; every
// knob of the layout sits on the shade its strip's name gives.

struct Panel
{
    juce::Rectangle<float> area;
    bool dark;
};

const Panel panels[] = {
    { { 28.0f, 42.0f, 196.0f, 238.0f }, false },   // oscillator
    { { 33.0f, 284.0f, 191.0f, 268.0f }, false },  // spread, amplitude, filters: left part
    { { 33.0f, 316.0f, 522.0f, 236.0f }, false },  // amplitude and filter envelopes
    { { 558.0f, 408.0f, 300.0f, 144.0f }, false }, // phaser and master
    { { 228.0f, 42.0f, 327.0f, 272.0f }, true },   // pitch, vibra, trill, LFO
    { { 558.0f, 42.0f, 300.0f, 124.0f }, true },   // program browser
    { { 558.0f, 170.0f, 300.0f, 234.0f }, true },  // delay and equaliser
};

juce::Colour shadeAt (float y, bool dark)
{
    const auto position = juce::jlimit (0.0f, 1.0f, y / (float) editorHeight);
    return dark ? Colours::darkPlateTop.interpolatedWith (Colours::darkPlateBottom, position)
                : Colours::lightPanelTop.interpolatedWith (Colours::lightPanelBottom, position);
}

// A faint brushed grain: one brightness per pixel row, the same across the whole
// width, so every knob patch of a band matches.
void drawGrain (juce::Graphics& g, juce::Rectangle<float> area)
{
    for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
    {
        // Seeded by the row, so a row has the same grain on every panel.
        const auto amount = juce::Random (0x5eed + y * 7919).nextFloat();
        g.setColour ((amount > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (amount - 0.5f) * 0.05f));
        g.fillRect (area.getX(), (float) y, area.getWidth(), 1.0f);
    }
}

void drawPanelShape (juce::Graphics& g, const juce::Path& shape, bool dark)
{
    const auto bounds = shape.getBounds();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setGradientFill (juce::ColourGradient::vertical (shadeAt (0.0f, dark), 0.0f, shadeAt ((float) editorHeight, dark), (float) editorHeight));
        g.fillRect (bounds);
        drawGrain (g, bounds);
    }

    if (dark)
    {
        // Sunk: shadow on the upper edge, light on the lower.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (shape, juce::PathStrokeType (1.0f));
        g.setColour (Colours::lightBlue.withAlpha (0.10f));
        g.strokePath (shape, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.0f));
    }
    else
    {
        // Raised: a bright top lip and a dark outline.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (shape, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.0f));
        g.setColour (Colours::paleGrey.withAlpha (0.13f));
        g.strokePath (shape, juce::PathStrokeType (1.0f));
    }
}

void drawPanels (juce::Graphics& g)
{
    for (const auto& panel : panels)
    {
        if (&panel == &panels[1] || &panel == &panels[2])
            continue;

        juce::Path shape;
        shape.addRoundedRectangle (panel.area.reduced (0.5f), Shapes::panelCorner);
        drawPanelShape (g, shape, panel.dark);
    }

    // The two light panels of the lower left meet as one L-shaped panel.
    juce::Path lShape;
    const auto a = panels[1].area.reduced (0.5f);
    const auto b = panels[2].area.reduced (0.5f);
    const auto r = Shapes::panelCorner;
    lShape.startNewSubPath (a.getX() + r, a.getY());
    lShape.lineTo (a.getRight() - r, a.getY());
    lShape.quadraticTo (a.getRight(), a.getY(), a.getRight(), a.getY() + r);
    lShape.lineTo (a.getRight(), b.getY() - r);
    lShape.quadraticTo (a.getRight(), b.getY(), a.getRight() + r, b.getY());
    lShape.lineTo (b.getRight() - r, b.getY());
    lShape.quadraticTo (b.getRight(), b.getY(), b.getRight(), b.getY() + r);
    lShape.lineTo (b.getRight(), b.getBottom() - r);
    lShape.quadraticTo (b.getRight(), b.getBottom(), b.getRight() - r, b.getBottom());
    lShape.lineTo (a.getX() + r, b.getBottom());
    lShape.quadraticTo (a.getX(), b.getBottom(), a.getX(), b.getBottom() - r);
    lShape.lineTo (a.getX(), a.getY() + r);
    lShape.quadraticTo (a.getX(), a.getY(), a.getX() + r, a.getY());
    lShape.closeSubPath();
    drawPanelShape (g, lShape, false);
}

// The widest panel holding a point (the two parts of the L-shaped panel overlap).
const Panel* panelAt (juce::Point<float> point)
{
    const Panel* found = nullptr;

    for (const auto& panel : panels)
        if (panel.area.contains (point) && (found == nullptr || panel.area.getWidth() > found->area.getWidth()))
            found = &panel;

    return found;
}

//==============================================================================
// Section titles, in the boxes where the editor's help areas sit. A rule runs from
// the title to ruleEnd (none when 0).

struct SectionTitle
{
    const char* text;
    juce::Rectangle<float> box;
    float ruleEnd;
};

const SectionTitle sectionTitles[] = {
    { "OSC", { 36.0f, 50.0f, 60.0f, 20.0f }, 216.0f },
    { "PITCH", { 234.0f, 50.0f, 60.0f, 20.0f }, 0.0f },
    { "PITCH ENV", { 234.0f, 204.0f, 56.0f, 20.0f }, 0.0f },
    { "VIBRA", { 390.0f, 73.0f, 60.0f, 16.0f }, 0.0f },
    { "TRILL", { 390.0f, 153.0f, 60.0f, 16.0f }, 0.0f },
    { "LFO", { 345.0f, 238.0f, 60.0f, 22.0f }, 0.0f },
    { "SPREAD", { 37.0f, 288.0f, 95.0f, 20.0f }, 126.0f },
    { "AMP", { 142.0f, 288.0f, 75.0f, 20.0f }, 546.0f },
    { "DELAY", { 566.0f, 182.0f, 66.0f, 20.0f }, 630.0f },
    { "EQ", { 745.0f, 182.0f, 50.0f, 20.0f }, 822.0f },
    { "PHASER", { 566.0f, 416.0f, 70.0f, 20.0f }, 692.0f },
    { "MASTER", { 751.0f, 416.0f, 90.0f, 20.0f }, 850.0f },
};

// The filter sections carry their titles on tabs at the left edge, read upwards.
const SectionTitle sideTitles[] = {
    { "LPF", { 5.0f, 405.0f, 25.0f, 60.0f }, 0.0f },
    { "HPF", { 5.0f, 485.0f, 25.0f, 60.0f }, 0.0f },
};

void drawTitle (juce::Graphics& g, const SectionTitle& title)
{
    auto font = titleFont();
    const auto textWidth = font.getStringWidthFloat (title.text);

    if (textWidth > title.box.getWidth())
        font.setHorizontalScale (title.box.getWidth() / textWidth);

    g.setColour (Colours::paleBlue);
    g.setFont (font);
    const auto centred = title.ruleEnd <= 0.0f && title.box.getWidth() > textWidth + 8.0f;
    g.drawText (title.text, title.box, centred ? juce::Justification::centred : juce::Justification::centredLeft, false);

    if (title.ruleEnd > 0.0f)
    {
        const auto ruleStart = title.box.getX() + juce::jmin (textWidth, title.box.getWidth()) + 7.0f;
        const auto y = std::floor (title.box.getCentreY()) + 0.5f;
        g.setGradientFill (juce::ColourGradient::horizontal (Colours::lightBlue.withAlpha (0.45f), ruleStart,
                                                             Colours::lightBlue.withAlpha (0.08f), title.ruleEnd));
        g.fillRect (juce::Rectangle<float> (ruleStart, y - 0.5f, title.ruleEnd - ruleStart, 1.0f));
    }
}

void drawSideTitle (juce::Graphics& g, const SectionTitle& title)
{
    drawWell (g, title.box, 4.0f, Colours::wellInner);

    juce::Graphics::ScopedSaveState state (g);
    const auto centre = title.box.getCentre();
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    g.setColour (Colours::paleBlue);
    g.setFont (titleFont());
    g.drawText (title.text, juce::Rectangle<float> (title.box.getHeight(), title.box.getWidth()).withCentre (centre), juce::Justification::centred, false);
}

//==============================================================================
// Captions: by default the parameter's host name without its section ("Osc: DETUNE"
// gives "DETUNE"), above the control. The table below changes the text where a
// shorter word reads better, or puts the caption left of the control where the
// controls stand too close for a caption above.

enum class CaptionPlace
{
    above,
    left
};

struct CaptionRule
{
    int index;
    const char* text; // null keeps the host name's text
    CaptionPlace place;
};

using namespace Halvorn;

const CaptionRule captionRules[] = {
    { kOscMass, "MASS", CaptionPlace::above },
    { kPitchEnvTime, "TIME", CaptionPlace::above },
    { kPitchEnvLevel, "DEPTH", CaptionPlace::above },
    { kPitchLfo1Level, "LFO", CaptionPlace::above },
    { kLpfCutoffSpread, "LPF SPREAD", CaptionPlace::left },
    { kSpreadLfoRate, nullptr, CaptionPlace::left },
    { kSpread, "WIDTH", CaptionPlace::left },
    { kLfo1DelayTime, nullptr, CaptionPlace::left },
    { kLfo1EnvTime, nullptr, CaptionPlace::left },
    { kLfo1EnvHold, nullptr, CaptionPlace::left },
    { kVibraDelayTime, nullptr, CaptionPlace::left },
    { kVibraEnvTime, nullptr, CaptionPlace::left },
    { kVibraEnvHold, nullptr, CaptionPlace::left },
    { kBleepDelayTime, nullptr, CaptionPlace::left },
    { kBleepEnvTime, nullptr, CaptionPlace::left },
    { kBleepEnvHold, nullptr, CaptionPlace::left },
    { kAmpVeloSens, "VELO", CaptionPlace::above },
    { kDrive, "DRIVE", CaptionPlace::above },
    { kPhaserRangeMin, "MIN", CaptionPlace::left },
    { kPhaserRangeMax, "MAX", CaptionPlace::left },
    { kDelayLengthL, "L", CaptionPlace::left },
    { kDelayLengthR, "R", CaptionPlace::left },
    { kHpfDelayMix, "HPF SEND", CaptionPlace::above },
    { kHpfDelayFeedback, nullptr, CaptionPlace::left },
    { kHpfDelayCutoff, nullptr, CaptionPlace::left },
    { kBpfDelayMix, "BPF SEND", CaptionPlace::above },
    { kBpfDelayFeedback, nullptr, CaptionPlace::left },
    { kBpfDelayCutoff, nullptr, CaptionPlace::left },
    { kMasterLevel, "LEVEL", CaptionPlace::above },
};

constexpr float captionGap = 1.0f;   // between a caption above and its control
constexpr float captionLine = 12.0f; // height of a caption line
constexpr float leftCaptionWidth = 46.0f;

juce::String hostCaption (int index)
{
    juce::String name (getParameterHostName (index));
    return name.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("(", false, false).trim();
}

bool isSyncedTwin (int index)
{
    for (const auto& group : VelmoraTempoSyncGroups)
        for (int pair = 0; pair < group.numPairs; ++pair)
            if (group.syncedIndex[pair] == index)
                return true;

    return false;
}

juce::Colour captionColour (LayoutColour rowColour)
{
    // Captions of the LFO amounts and the levels take a tint of their row's colour.
    switch (rowColour)
    {
        case green:
            return Colours::lightBlue.interpolatedWith (Colours::rowGreen, 0.35f);
        case violet:
            return Colours::lightBlue.interpolatedWith (Colours::rowViolet, 0.35f);
        default:
            return Colours::lightBlue;
    }
}

void drawCaptions (juce::Graphics& g)
{
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto& row = controlLayoutRows[index];
        const juce::String kind (row.kind);

        if ((kind != "knob" && kind != "micro") || isSyncedTwin (index))
            continue;

        auto text = hostCaption (index);
        auto place = CaptionPlace::above;

        for (const auto& rule : captionRules)
        {
            if (rule.index == index)
            {
                if (rule.text != nullptr)
                    text = rule.text;
                place = rule.place;
            }
        }

        const juce::Rectangle<float> bounds ((float) row.x, (float) row.y, (float) row.width, (float) row.height);
        auto font = captionFont();
        g.setColour (captionColour (row.colour));

        if (index == kDrive)
            font = titleFont().withHeight (Fonts::captionHeight + 1.0f);

        g.setFont (font);

        if (place == CaptionPlace::above)
        {
            const juce::Rectangle<float> area (bounds.getX() - 4.0f, bounds.getY() - captionGap - captionLine, bounds.getWidth() + 8.0f, captionLine);
            g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredBottom, 1, 0.8f);
        }
        else
        {
            const juce::Rectangle<float> area (bounds.getX() - 3.0f - leftCaptionWidth, bounds.getY(), leftCaptionWidth, bounds.getHeight());
            g.drawFittedText (text, area.toNearestInt(), juce::Justification::centredRight, 1, 0.8f);
        }
    }
}

//==============================================================================
// Wells under the controls. Value displays under knobs that stand side by side run
// together into one display strip.

juce::Rectangle<float> displayBounds (const ControlLayoutRow& row)
{
    return { (float) row.x - 10.0f, (float) (row.y + row.height - 2), (float) row.width + 20.0f, 14.0f };
}

void drawControlWells (juce::Graphics& g)
{
    // Display strips: every knob's display area, merged where they touch, kept
    // inside the panel of its knob.
    juce::Array<juce::Rectangle<float>> strips;

    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto& row = controlLayoutRows[index];

        if (juce::String (row.kind) != "knob" || index == kOscWave)
            continue;

        auto area = displayBounds (row);

        if (const auto* panel = panelAt (area.getCentre()))
            area = area.getIntersection (panel->area.reduced (1.5f, 0.0f));

        strips.add (area);
    }

    const auto touch = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return a.getY() == b.getY() && a.getX() <= b.getRight() && b.getX() <= a.getRight();
    };

    for (bool merged = true; merged;)
    {
        merged = false;

        for (int a = 0; a < strips.size() && ! merged; ++a)
        {
            for (int b = a + 1; b < strips.size() && ! merged; ++b)
            {
                if (touch (strips[a], strips[b]))
                {
                    strips.set (a, strips[a].getUnion (strips[b]));
                    strips.remove (b);
                    merged = true;
                }
            }
        }
    }

    for (const auto& strip : strips)
        drawWell (g, strip, Shapes::wellCorner, Colours::display);

    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto& row = controlLayoutRows[index];
        const juce::String kind (row.kind);
        const juce::Rectangle<float> bounds ((float) row.x, (float) row.y, (float) row.width, (float) row.height);

        if (kind == "knob")
        {
            const auto centre = bounds.getCentre();
            const auto radius = Shapes::knobWellRadius;
            const auto circle = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
            juce::ColourGradient fill (Colours::wellInner, centre, Colours::well, centre.translated (radius, 0.0f), true);
            g.setGradientFill (fill);
            g.fillEllipse (circle);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.6f), circle.getY(),
                                                               Colours::lightBlue.withAlpha (0.12f), circle.getBottom()));
            g.drawEllipse (circle.reduced (0.5f), 1.0f);
        }
        else if (kind == "micro")
        {
            drawWell (g, bounds.expanded (1.0f, 1.0f), Shapes::wellCorner, Colours::display);
        }
        else
        {
            drawWell (g, bounds, Shapes::wellCorner + 1.0f, Colours::well);
        }
    }
}

//==============================================================================
// Header: the product logo (the logo button lies over it), a tag line, and the wells
// of the program name and of the program browser's lists.

void drawHeader (juce::Graphics& g)
{
    fillVertical (g, { 0.0f, 0.0f, (float) editorWidth, (float) headerHeight }, Colours::headerTop, Colours::headerBottom);
    // A thin accent line under the header, brightest in the middle.
    juce::ColourGradient accent (Colours::cyan.withAlpha (0.05f), 0.0f, 0.0f, Colours::cyan.withAlpha (0.05f), (float) editorWidth, 0.0f, false);
    accent.addColour (0.5, Colours::cyan.withAlpha (0.45f));
    g.setGradientFill (accent);
    g.fillRect (0.0f, (float) headerHeight, (float) editorWidth, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (0.0f, (float) headerHeight + 1.0f, (float) editorWidth, 1.0f);

    drawImageOpaque (g, drawProductLogo (false), 29, 2);

    g.setColour (Colours::lightBlue.withAlpha (0.55f));
    g.setFont (regularFont (9.0f).withExtraKerningFactor (0.35f));
    g.drawText ("MONOPHONIC SYNTHESISER", juce::Rectangle<float> (250.0f, 12.0f, 290.0f, 14.0f), juce::Justification::centredLeft, false);

    drawWell (g, { 595.0f, 9.0f, 190.0f, 22.0f }, 4.0f, Colours::display);
}

void drawBrowserWells (juce::Graphics& g)
{
    drawWell (g, { 570.0f, 47.0f, 80.0f, 117.0f }, 4.0f, Colours::display);
    drawWell (g, { 660.0f, 47.0f, 191.0f, 117.0f }, 4.0f, Colours::display);
}

// Thin dividers inside the modulation plate between pitch and the modulators, and
// between the two delays.
void drawDividers (juce::Graphics& g)
{
    const auto divider = [&g] (float x1, float y1, float x2, float y2)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (x1, y1, x2, y2, 1.0f);
        g.setColour (Colours::lightBlue.withAlpha (0.07f));
        g.drawLine (x1 + (x1 == x2 ? 1.0f : 0.0f), y1 + (y1 == y2 ? 1.0f : 0.0f), x2 + (x1 == x2 ? 1.0f : 0.0f), y2 + (y1 == y2 ? 1.0f : 0.0f), 1.0f);
    };

    divider (287.5f, 52.0f, 287.5f, 228.0f);
    divider (235.0f, 198.5f, 284.0f, 198.5f);
    divider (292.0f, 154.5f, 546.0f, 154.5f);
    divider (292.0f, 234.5f, 546.0f, 234.5f);
    divider (566.0f, 314.5f, 736.0f, 314.5f);
    divider (740.5f, 180.0f, 740.5f, 396.0f);
}
} // namespace

juce::Image drawBackground()
{
    auto image = makeImage (editorWidth, editorHeight);
    juce::Graphics g (image);

    fillVertical (g, image.getBounds().toFloat(), Colours::gap, Colours::gap.darker (0.3f));
    drawGrain (g, image.getBounds().toFloat());
    drawPanels (g);
    drawHeader (g);
    drawBrowserWells (g);
    drawDividers (g);

    for (const auto& title : sectionTitles)
        drawTitle (g, title);

    for (const auto& title : sideTitles)
        drawSideTitle (g, title);

    drawControlWells (g);
    drawCaptions (g);
    return image;
}

} // namespace Artwork
