#pragma once

namespace Halvorn
{
namespace Vst
{
/** Number of float values in a program of the older 181-parameter layout. */
constexpr int numLegacyParameters = 181;

/** Sentinel for a legacy parameter that has no counterpart any more. */
constexpr int droppedLegacyParameter = -1;

/** The current parameter index that a legacy parameter carries over to, or
    droppedLegacyParameter when it was dropped or lies outside 0..180. Kept legacy
    indices map, in ascending order, onto the current indices 0..120. */
int currentIndexOfLegacyParameter (int legacyIndex);
}
}
