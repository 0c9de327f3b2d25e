#pragma once

#include <cstddef>

namespace Halvorn
{
/** The text rules shared by the display converters. Every writer fills a fixed-size
    byte buffer, never past its end, and always leaves a terminated, non-empty text. */
namespace DisplayText
{
/** Text of a NaN value or number. */
constexpr const char* notANumberText = "NaN";

/** Text of a value or number that is positive infinity. */
constexpr const char* positiveInfinityText = "+Inf";

/** Text of a value or number that is negative infinity. */
constexpr const char* negativeInfinityText = "-Inf";

/** Copies a fixed text. */
void writeText (char* buffer, size_t bufferSize, const char* text) noexcept;

/** Writes "NaN", "+Inf" or "-Inf" for a number that is not finite. */
void writeNonFinite (char* buffer, size_t bufferSize, double number) noexcept;

/** Prints number with a printf format holding one floating-point conversion; a number
    that is not finite gives its non-finite text instead. */
void writeNumber (char* buffer, size_t bufferSize, const char* format, double number) noexcept;

/** What (int) x would print with "%d", as a double, for any float: the value truncated
    towards zero, without a negative zero, and without the undefined int conversion of
    values beyond int range. */
double truncated (float x) noexcept;

/** Time text of a length in milliseconds: seconds from 1 s, whole ms from 1 ms,
    microseconds below, and "0" for no time. */
void writeTime (char* buffer, size_t bufferSize, float milliseconds) noexcept;

/** Level text of a linear gain in dB, "-Inf dB" when the value is exactly 0. */
void writeLevel (char* buffer, size_t bufferSize, float value, float gain) noexcept;

/** Percent text, "Off" when the value is exactly 0. */
void writePercent (char* buffer, size_t bufferSize, float value) noexcept;

} // namespace DisplayText
} // namespace Halvorn
