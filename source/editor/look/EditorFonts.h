#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Halvorn
{
/** The typefaces every text of the plug-in is drawn with: Liberation Sans, compiled into
    the plug-in, so the panel reads the same on every machine whatever fonts it has. */
namespace EditorFonts
{
/** Name under which the embedded face is known to the font machinery. */
constexpr const char* sansName = "Liberation Sans";

/** The embedded regular or bold face, made once per process. */
juce::Typeface::Ptr getSansTypeface (bool bold);

/** The embedded face that best matches font (bold or not). */
juce::Typeface::Ptr getTypefaceFor (const juce::Font& font);

/** A plain font of the given height in the embedded face. */
juce::Font getSansFont (float height);
}

}
