#include "engine/parameters/NoteDurations.h"

namespace Halvorn
{
// Triplets are 2/3 and dotted notes 3/2 of the plain length; the thirds are the
// nearest floats to the exact fractions.
const char* const noteDurationNames[numNoteDurations + 1] = {
    "1/64 t", "1/64", "1/64 d",
    "1/32 t", "1/32", "1/32 d",
    "1/16 t", "1/16", "1/16 d",
    "1/8 t", "1/8", "1/8 d",
    "1/4 t", "1/4", "1/4 d",
    "1/2 t", "1/2", "1/2 d",
    "1 t", "1", "1 d",
    nullptr
};

const float noteDurationBeats[numNoteDurations + 3] = {
    1.0f / 24.0f, 0.0625f, 0.09375f,
    1.0f / 12.0f, 0.125f, 0.1875f,
    1.0f / 6.0f, 0.25f, 0.375f,
    1.0f / 3.0f, 0.5f, 0.75f,
    2.0f / 3.0f, 1.0f, 1.5f,
    4.0f / 3.0f, 2.0f, 3.0f,
    8.0f / 3.0f, 4.0f, 6.0f,
    0.0f, 0.0f, 0.0f
};

int noteDurationIndex (float value) noexcept
{
    // The highest entry sits at the bottom of the range: one step of 1/20 per entry.
    constexpr float stepsAcrossRange = 20.0f;
    constexpr int lastEntry = numNoteDurations - 1;

    const float position = (1.0f - value) * stepsAcrossRange;

    // Compare before converting: a float outside int range must never reach the cast.
    if (! (position > 0.0f))
        return 0;
    if (position >= (float) lastEntry)
        return lastEntry;
    return (int) position;
}

} // namespace Halvorn
