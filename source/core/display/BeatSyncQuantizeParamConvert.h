#pragma once

#include "core/display/ParamConvert.h"

namespace Halvorn
{
/** Synced envelope and modulator times: quarter beats (fine: 1/128 beats) of the 0..8
    beat scale while the group's tempo-sync switch is on, free otherwise. */
class BeatSyncQuantizeParamConvert : public ParamConvert
{
public:
    using ParamConvert::ParamConvert;
    float convert (float value, bool fine) const override;

    /** The tempo-sync switch that governs index, or -1 when it has none. */
    static int syncSwitchFor (int index) noexcept;
};

} // namespace Halvorn
