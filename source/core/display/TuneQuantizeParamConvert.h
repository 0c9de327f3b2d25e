#pragma once

#include "core/display/ParamConvert.h"

namespace Halvorn
{
/** Pitch-like parameters: octaves, semitones or cents of their display scale, chosen by
    index, and whole semitones (cents when fine) of vibrato depth. */
class TuneQuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;

    /** The vibrato-depth rule: caught at the centre, linear near it, and outside that
        the value whose depth is the nearest semitone (cent when fine). */
    static float convertVibrato (float value, bool fine) noexcept;
};

} // namespace Halvorn
