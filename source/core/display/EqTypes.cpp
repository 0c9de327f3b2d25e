#include "core/display/EqTypes.h"

namespace Halvorn
{
const char* const eq_types[numEqTypes] = {
    "Low pass", "High pass", "Band pass", "Notch", "Peak EQ", "Low shelf", "High shelf"
};

int eqTypeIndex (float value) noexcept
{
    constexpr int lastType = numEqTypes - 1;

    const float position = value * (float) lastType;

    // Compare before converting: a float outside int range must never reach the cast.
    if (! (position > 0.0f))
        return 0;
    if (position >= (float) lastType)
        return lastType;
    return (int) position;
}

} // namespace Halvorn
