/*
 * Turns parameter values into short display texts in a buffer the caller provides. The time, level
 * and percent writers choose a unit or a fixed word, then pass through writeText or writeNumber,
 * where snprintf cuts the text to the buffer size.
 */
#include "core/display/DisplayText.h"

#include <cmath>
#include <cstdio>

namespace Halvorn
{
namespace DisplayText
{
namespace
{
constexpr float millisecondsPerSecond = 1000.0f;
constexpr float microsecondsPerMillisecond = 1000.0f;
constexpr float decibelsPerDecade = 20.0f;
// Keeps 0 dB from printing with a minus sign after rounding.
constexpr float decibelNudge = 0.00001f;
constexpr float percentPerUnit = 100.0f;
constexpr const char* silenceText = "-Inf dB";
} // namespace

void writeText (char* buffer, size_t bufferSize, const char* text) noexcept
{
    // Printed through "%s" so that a percent sign in text is not taken for a format.
    std::snprintf (buffer, bufferSize, "%s", text);
}

void writeNonFinite (char* buffer, size_t bufferSize, double number) noexcept
{
    if (std::isnan (number))
        writeText (buffer, bufferSize, notANumberText);
    else
        writeText (buffer, bufferSize, number > 0.0 ? positiveInfinityText : negativeInfinityText);
}

void writeNumber (char* buffer, size_t bufferSize, const char* format, double number) noexcept
{
    // Caught here so that the wording does not depend on how printf spells infinities and NaN.
    if (! std::isfinite (number))
    {
        writeNonFinite (buffer, bufferSize, number);
        return;
    }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format must hold exactly one conversion, and it must take a double.
    std::snprintf (buffer, bufferSize, format, number);
#pragma GCC diagnostic pop
}

double truncated (float x) noexcept
{
    // Adding +0 turns the -0 of a small negative value into the 0 that (int) gives.
    return (double) std::trunc (x) + 0.0;
}

void writeTime (char* buffer, size_t bufferSize, float milliseconds) noexcept
{
    // NaN fails every comparison below and would otherwise end up as "0". Otherwise 1500 gives
    // "1.5s", 20 gives "20ms", 0.25 gives "250us", and zero or less gives "0".
    if (std::isnan (milliseconds))
        writeNonFinite (buffer, bufferSize, milliseconds);
    else if (milliseconds >= millisecondsPerSecond)
        writeNumber (buffer, bufferSize, "%.1fs", milliseconds / millisecondsPerSecond);
    else if (milliseconds >= 1.0f)
        writeNumber (buffer, bufferSize, "%.0fms", std::round (milliseconds));
    else if (milliseconds > 0.0f)
        writeNumber (buffer, bufferSize, "%.0fus", milliseconds * microsecondsPerMillisecond);
    else
        writeText (buffer, bufferSize, "0");
}

void writeLevel (char* buffer, size_t bufferSize, float value, float gain) noexcept
{
    // The control's value decides here, whatever gain says.
    if (value == 0.0f)
    {
        writeText (buffer, bufferSize, silenceText);
        return;
    }

    // A gain of 0.5 gives about -6.02 and prints "-6.0dB"; a gain of 0 gives minus infinity and is
    // caught below.
    const float decibels = decibelsPerDecade * std::log10 (gain) + decibelNudge;

    // A gain too small for a float reads as silence, like the bottom of the range.
    if (std::isinf (decibels) && decibels < 0.0f)
        writeText (buffer, bufferSize, silenceText);
    else
        writeNumber (buffer, bufferSize, "%.1fdB", decibels);
}

void writePercent (char* buffer, size_t bufferSize, float value) noexcept
{
    // Only exactly 0 reads "Off". The rest is cut, not rounded: 0.559 prints "55%" and 0.004
    // prints "0%".
    if (value == 0.0f)
        writeText (buffer, bufferSize, "Off");
    else
        writeNumber (buffer, bufferSize, "%.0f%%", truncated (value * percentPerUnit));
}

} // namespace DisplayText
} // namespace Halvorn
