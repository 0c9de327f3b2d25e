/*
 * Chooses and builds the converter that snaps a dragged value for one parameter, and holds the
 * rounding and parameter lookup that the converter kinds share. getParamConvert decides the kind
 * once, from the index alone, and hands it the index and the parameter source. After that, convert
 * on the returned object does the snapping, and the tune, bend, note and equaliser kinds end in
 * snapToSteps for their even grids.
 */
#include "core/display/ParamConvert.h"

#include "core/display/BeatSyncQuantizeParamConvert.h"
#include "core/display/QuantizeParamConvert.h"
#include "core/display/TuneQuantizeParamConvert.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <cmath>

namespace Halvorn
{
namespace
{
constexpr float intRangeLimit = 2147483648.0f; // 2^31: the grid works in ints
} // namespace

ParamConvert::ParamConvert (int parameterIndex, const StringConvert::Parameters* owner) noexcept
    : index (parameterIndex)
    , parameterSource (owner)
{
}

// Scales the value to grid units, adds a half and truncates. With 24 steps, 0.52 becomes 12.98,
// then 12, and returns as 0.5. The cast drops the fraction towards zero, so below zero the result
// is not the nearest position.
float ParamConvert::snapToSteps (float value, float steps) noexcept
{
    const float scaled = steps * value + 0.5f;

    // NaN, infinities and values beyond int range have no grid position.
    if (! (std::abs (scaled) < intRangeLimit))
        return value;

    return (float) (int) scaled / steps;
}

float ParamConvert::readParameter (int otherIndex) const
{
    return parameterSource != nullptr ? parameterSource->getParameter (otherIndex) : 0.0f;
}

std::shared_ptr<ParamConvert> getParamConvert (int index, const StringConvert::Parameters* parameterSource)
{
    switch (index)
    {
        case kPitchOctave:
        case kPitchLfo1Level:
        case kLpfCutoffPitchLevel:
        case kLpfCutoffEnvLevel:
        case kLpfCutoffLfoLevel:
        case kHpfCutoffPitchLevel:
        case kHpfCutoffEnvLevel:
        case kHpfCutoffLfoLevel:
        case kVibraTune:
        case kBleepTune:
        case kHpfDelayCutoff:
        case kBpfDelayCutoff:
            return std::make_shared<TuneQuantizeParamConvert> (index, parameterSource);

        case kPitchBendRange:
            return std::make_shared<BendQuantizeParamConvert> (index, parameterSource);

        case kPitchEnvLevel:
        case kMasterLevel:
            return std::make_shared<CenterQuantizeParamConvert> (index, parameterSource);

        case kLfo1SyncRate:
        case kVibraSyncRate:
        case kBleepSyncRate:
        case kDelaySyncLengthL:
        case kDelaySyncLengthR:
            return std::make_shared<NoteQuantizeParamConvert> (index, parameterSource);

        case kEq1Type:
        case kEq2Type:
            return std::make_shared<EqQuantizeParamConvert> (index, parameterSource);

        default:
            break;
    }

    // Reached only by indexes the switch leaves alone. A negative syncSwitchFor result means the
    // index has no sync switch, and it then falls through to the identity kind.
    if (BeatSyncQuantizeParamConvert::syncSwitchFor (index) >= 0)
        return std::make_shared<BeatSyncQuantizeParamConvert> (index, parameterSource);

    return std::make_shared<QuantizeParamConvert> (index, parameterSource);
}

} // namespace Halvorn
