#pragma once

#include <cmath>

namespace SPKit
{
/** Helpers for an envelope's flat slope (a sustain), where the level stays and only the count runs. */
namespace FlatSlope
{
/** True when adding a zero step leaves value as it is: a normal number or +0 (-0 would turn into
    +0, and a denormal into 0 under denormals-are-zero). */
inline bool holdsUnderZeroStep (double value) noexcept
{
    return std::isnormal (value) || (value == 0.0 && ! std::signbit (value));
}

/** Runs the count over samples i..n of a flat slope, stopping on the sample where it reaches
    duration; returns true when the slope ended there. */
inline bool runCount (int& count, float duration, int& i, int n) noexcept
{
    // The count only grows, and so does its conversion to float: when the count at the end of
    // the pull stays short of the duration, so does every count before it.
    if ((float) (count + (n - i)) < duration)
    {
        count += n - i;
        i = n;
        return false;
    }

    for (; i < n; ++i)
    {
        ++count;

        if ((float) count >= duration)
            return true;
    }

    return false;
}
} // namespace FlatSlope
} // namespace SPKit
