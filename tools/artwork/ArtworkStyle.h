#pragma once

// Everything a designer changes about Velmora's look lives in this file: the
// colours, the fonts and the sizes of the shapes. The drawing functions only name
// these values. After a change run scripts/artwork, look at the pictures in
// resources/images and at the composed editor picture the editor tests write, and
// commit the images with the change.

#include <juce_graphics/juce_graphics.h>

namespace Artwork
{
//==============================================================================
// Palette. The first five are the colours of the whole interface (the look-and-feel
// uses them too); the three row colours are the text colours of the controls.
namespace Colours
{
const juce::Colour lightBlue{ 0xffb6c7e0 }; // captions, outlines, dim text
const juce::Colour paleBlue{ 0xffdcecff };  // section titles, logo, pointer
const juce::Colour paleGrey{ 0xffdbe3f0 };  // metal highlights
const juce::Colour navy{ 0xff000c19 };      // wells, shadows, translucent fills
const juce::Colour cyan{ 0xff00ffff };      // highlighted text, lit switches

const juce::Colour rowCyan{ 0xff00ffff };
const juce::Colour rowGreen{ 0xff00ff66 };
const juce::Colour rowViolet{ 0xffe376ff };

// Knob rings: blue goes with cyan text, green with green, purple with violet.
const juce::Colour ringBlue{ 0xff24d2ff };
const juce::Colour ringGreen{ 0xff2bff80 };
const juce::Colour ringPurple{ 0xffd97cff };
const juce::Colour ringUnlit{ 0xff1f2c3e };

// Panel shades. "Light" panels carry the knobs named ...light, "dark" plates
// the knobs named ...dark. Shades change with height only, so that a knob strip
// cut from one place fits every place that uses it.
const juce::Colour lightPanelTop{ 0xff2d3d54 };
const juce::Colour lightPanelBottom{ 0xff222f42 };
const juce::Colour darkPlateTop{ 0xff111b29 };
const juce::Colour darkPlateBottom{ 0xff0c141f };
const juce::Colour gap{ 0xff141c28 }; // between panels
const juce::Colour headerTop{ 0xff1a2434 };
const juce::Colour headerBottom{ 0xff070d16 };

// Recessed wells under the controls and the value displays.
const juce::Colour well{ 0xff050b13 };
const juce::Colour wellInner{ 0xff0a121d };
const juce::Colour display{ 0xff02070d };

// Knob body.
const juce::Colour knobTop{ 0xff4b5a72 };
const juce::Colour knobBottom{ 0xff161e2a };
const juce::Colour capTop{ 0xff3d4a5e };
const juce::Colour capBottom{ 0xff1c2432 };
} // namespace Colours

//==============================================================================
// Fonts: Liberation Sans from Debian's fonts-liberation, loaded from this folder.
namespace Fonts
{
const char* const folder = "/usr/share/fonts/truetype/liberation";
const char* const regular = "LiberationSans-Regular.ttf";
const char* const bold = "LiberationSans-Bold.ttf";
const char* const narrowBold = "LiberationSansNarrow-Bold.ttf";

constexpr float titleHeight = 12.0f;  // section titles
constexpr float titleKerning = 0.14f; // extra letter spacing of titles
constexpr float captionHeight = 9.5f; // control captions
constexpr float captionKerning = 0.06f;
constexpr float switchHeight = 9.5f; // text on switches
constexpr float logoHeight = 24.0f;  // product logo
} // namespace Fonts

//==============================================================================
// Shapes.
namespace Shapes
{
constexpr float panelCorner = 6.0f; // raised panels and dark plates
constexpr float wellCorner = 3.5f;  // wells under micro controls and displays
constexpr float knobWellRadius = 24.0f;
constexpr float ringRadius = 20.5f; // centre line of the dot ring
constexpr int ringDots = 23;        // dots over the 270 degree sweep
constexpr float dotRadius = 1.35f;
constexpr float knobRadius = 15.0f;
constexpr float capRadius = 11.5f;
constexpr float sweepDegrees = 270.0f; // lower left through top to lower right
constexpr int knobFrames = 45;
} // namespace Shapes

} // namespace Artwork
