#include "core/display/TuneQuantizeParamConvert.h"

#include "engine/parameters/ParameterLaws.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <cmath>

namespace Halvorn
{
namespace
{
constexpr float octaveSteps = 20.0f;    // one octave on a 20-octave (or 120-semitone) scale
constexpr float semitoneSteps = 240.0f; // one semitone on a 20-octave scale
constexpr float centSteps = 24000.0f;   // one cent on a 20-octave scale
constexpr float vibratoCentreValue = 0.5f;
constexpr float vibratoCatchWidth = 0.0025f;   // how close to the centre a drag is caught
constexpr double vibratoSemitoneSteps = 240.0; // depth units per semitone
constexpr double vibratoCentSteps = 24000.0;   // depth units per cent
constexpr double intRangeLimit = 2147483648.0; // 2^31: the grid works in ints
constexpr double oneThird = 1.0 / 3.0;
} // namespace

float TuneQuantizeParamConvert::convert (float value, bool fine) const
{
    switch (index)
    {
        case kPitchOctave:
        case kHpfDelayCutoff:
        case kBpfDelayCutoff:
            return snapToSteps (value, fine ? semitoneSteps : octaveSteps);

        case kPitchLfo1Level:
        case kBleepTune:
            return snapToSteps (value, fine ? centSteps : semitoneSteps);

        // These six cutoff offsets take the coarser grid in fine mode.
        case kLpfCutoffPitchLevel:
        case kLpfCutoffEnvLevel:
        case kLpfCutoffLfoLevel:
        case kHpfCutoffPitchLevel:
        case kHpfCutoffEnvLevel:
        case kHpfCutoffLfoLevel:
            return snapToSteps (value, fine ? octaveSteps : semitoneSteps);

        case kVibraTune:
            return convertVibrato (value, fine);

        default:
            return value;
    }
}

float TuneQuantizeParamConvert::convertVibrato (float value, bool fine) noexcept
{
    const float offset = value - vibratoCentreValue;

    if (! fine && std::abs (offset) < vibratoCatchWidth)
        return vibratoCentreValue;

    // The linear part of the depth law stays free.
    if (std::abs (offset) < vibratoLinearZone)
        return value;

    if (! std::isfinite (value))
        return value;

    // The depth is snapped in double precision and mapped back through the inverse of
    // the cubic law.
    const double depth = vibratoCubicDepth (offset);
    const double steps = fine ? vibratoCentSteps : vibratoSemitoneSteps;
    const double centre = vibratoCentreValue;

    if (value > vibratoCentreValue)
    {
        const double scaled = depth * steps + 0.5;
        if (! (std::abs (scaled) < intRangeLimit))
            return value;

        const double snappedDepth = (int) scaled / steps;
        return (float) (std::pow ((snappedDepth + vibratoCubicOffset) * vibratoCubicScale, oneThird) + centre);
    }

    const double scaled = depth * steps - 0.5;
    if (! (std::abs (scaled) < intRangeLimit))
        return value;

    const double snappedDepth = (int) scaled / steps;
    return (float) (centre - std::pow ((snappedDepth - vibratoCubicOffset) * (-vibratoCubicScale), oneThird));
}

} // namespace Halvorn
