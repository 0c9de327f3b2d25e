#include "core/display/QuantizeParamConvert.h"

#include "core/display/EqTypes.h"
#include "engine/parameters/NoteDurations.h"

#include <cmath>

namespace Halvorn
{
namespace
{
constexpr float centreValue = 0.5f;
constexpr float centreCatchWidth = 0.0025f; // how close to the centre a drag is caught
constexpr float bendRangeSteps = 24.0f;     // semitones of bend range

// One position more than there are note lengths: the index truncates, so with only 20
// steps two lengths would fall between positions. The top two positions both give the
// shortest note.
constexpr float notePositionSteps = (float) numNoteDurations;

// One position more than there are types, for the same reason; the two lowest
// positions both give type 0.
constexpr float eqPositionSteps = (float) numEqTypes;
} // namespace

float QuantizeParamConvert::convert (float value, bool) const
{
    return value;
}

float CenterQuantizeParamConvert::convert (float value, bool fine) const
{
    if (! fine && std::abs (value - centreValue) < centreCatchWidth)
        return centreValue;
    return value;
}

float BendQuantizeParamConvert::convert (float value, bool) const
{
    return snapToSteps (value, bendRangeSteps);
}

float NoteQuantizeParamConvert::convert (float value, bool) const
{
    return snapToSteps (value, notePositionSteps);
}

float EqQuantizeParamConvert::convert (float value, bool) const
{
    return snapToSteps (value, eqPositionSteps);
}

} // namespace Halvorn
