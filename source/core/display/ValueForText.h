#pragma once

#include "core/display/StringConvert.h"

#include <optional>

namespace Halvorn
{
/** Reads a text a person typed for a parameter as the normalised value (0..1) whose display
    text it is, as convert forms those texts: "45%", "1/8", "High shelf", "640Hz", "-6.0dB".
    Case and blanks do not matter; a number may come with its unit, another unit of the same
    quantity ("1.5kHz", "0.2s") or none, and then gives the value whose text shows the
    nearest number. Of several values with that text, the one nearest currentValue is taken:
    currentValue itself, the end or the centre of the range, or the middle of the values
    that show the text. Without a text to match, gives nothing. */
std::optional<float> findValueForText (const StringConvert& convert, const juce::String& typed, float currentValue);

} // namespace Halvorn
