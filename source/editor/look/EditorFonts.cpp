#include "editor/look/EditorFonts.h"

#include <cstddef>

namespace Halvorn
{
namespace EmbeddedFonts
{
extern const unsigned char liberationSansRegular[];
extern const size_t liberationSansRegularSize;
extern const unsigned char liberationSansBold[];
extern const size_t liberationSansBoldSize;
}

namespace EditorFonts
{
juce::Typeface::Ptr getSansTypeface (bool bold)
{
    // Each face is made on its first use (the panel needs only the regular one) and kept
    // for the life of the process; the message thread is the only user, and function
    // statics are initialised once in any case.
    if (bold)
    {
        static const juce::Typeface::Ptr boldFace = juce::Typeface::createSystemTypefaceFor (EmbeddedFonts::liberationSansBold, EmbeddedFonts::liberationSansBoldSize);
        return boldFace;
    }

    static const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (EmbeddedFonts::liberationSansRegular, EmbeddedFonts::liberationSansRegularSize);
    return regular;
}

juce::Typeface::Ptr getTypefaceFor (const juce::Font& font)
{
    return getSansTypeface (font.isBold());
}

juce::Font getSansFont (float height)
{
    return juce::Font (getSansTypeface (false)).withHeight (height);
}
}

}
