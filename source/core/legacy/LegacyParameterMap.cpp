#include "core/legacy/LegacyParameterMap.h"

#include <array>
#include <cstddef>

namespace Halvorn
{
namespace Vst
{
namespace
{
/** A run of consecutive legacy parameters that carried over, first and last included. */
struct KeptRun
{
    int first;
    int last;
};

// The runs of the 181-parameter layout that still exist; they number the current
// program parameters 0..120 in this order. Everything between them was dropped.
constexpr KeptRun keptRuns[]{
    { 0, 10 },    // oscillator
    { 15, 20 },   // pitch
    { 25, 29 },   // low-pass filter
    { 34, 37 },   // high-pass filter
    { 42, 43 },   // stereo spread
    { 47, 56 },   // LFO
    { 61, 71 },   // Vibra
    { 76, 86 },   // Trill
    { 91, 92 },   // trim and velocity
    { 96, 106 },  // amplitude envelope
    { 109, 109 }, // drive
    { 112, 121 }, // low-pass envelope
    { 124, 133 }, // high-pass envelope
    { 136, 141 }, // phaser
    { 146, 157 }, // delays
    { 162, 170 }, // equaliser
};

constexpr std::array<int, numLegacyParameters> makeMap()
{
    std::array<int, numLegacyParameters> map{};

    for (auto& index : map)
        index = droppedLegacyParameter;

    int current = 0;

    for (const auto& run : keptRuns)
        for (int legacy = run.first; legacy <= run.last; ++legacy)
            map[(std::size_t) legacy] = current++;

    return map;
}

constexpr auto legacyToCurrent = makeMap();
static_assert (legacyToCurrent[170] == 120, "the kept runs must cover the 121 program parameters");
}

int currentIndexOfLegacyParameter (int legacyIndex)
{
    if (legacyIndex < 0 || legacyIndex >= numLegacyParameters)
        return droppedLegacyParameter;

    return legacyToCurrent[(std::size_t) legacyIndex];
}
}
}
