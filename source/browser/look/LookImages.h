#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Halvorn
{
/** Resource names of the images the look draws with. */
namespace LookImages
{
/** 50 x 555 dark vertical gradient: alert boxes, text fields, menus no taller than it. */
constexpr const char* backgroundTexture = "backgroundgradientdark_png";
/** 50 x 1600 gradient of the same kind, for tall menus. */
constexpr const char* popupTexture = "popupgradientdark_png";
/** 60 x 22 glow behind highlighted menu items and selected file rows. */
constexpr const char* glow = "glowblue_png";
} // namespace LookImages

/** The embedded image of that name, decoded once and shared; a null image when there is none. */
juce::Image loadLookImage (const char* resourceName);

} // namespace Halvorn
