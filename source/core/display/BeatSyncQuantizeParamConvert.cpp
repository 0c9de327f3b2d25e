/*
 * Decides whether a time value snaps to a beat grid. convert looks up the switch that governs its
 * parameter, reads it, and then either returns the value untouched or rounds it to the coarse or
 * fine grid.
 */
#include "core/display/BeatSyncQuantizeParamConvert.h"

#include "engine/parameters/VelmoraParameterIndex.h"

namespace Halvorn
{
namespace
{
constexpr float quarterBeatSteps = 32.0f; // quarter beats on the 0..8 beat scale
constexpr float fineBeatSteps = 1024.0f;  // 1/128 beats on the 0..8 beat scale
constexpr float switchOn = 1.0f;          // a sync switch counts only at exactly 1
} // namespace

int BeatSyncQuantizeParamConvert::syncSwitchFor (int index) noexcept
{
    // Each range relies on the group's synced parameters having consecutive numbers; one inserted
    // between the two ends falls under the same switch.
    if (index >= kLfo1SyncDelayTime && index <= kLfo1SyncEnvHold)
        return kLfo1SyncMode;
    if (index >= kVibraSyncDelayTime && index <= kVibraSyncEnvHold)
        return kVibraSyncMode;
    if (index >= kBleepSyncDelayTime && index <= kBleepSyncEnvHold)
        return kBleepSyncMode;
    if (index >= kAmpEnvSyncAttack && index <= kAmpEnvSyncRelease)
        return kAmpEnvSyncMode;
    if (index >= kLpfEnvSyncAttack && index <= kLpfEnvSyncRelease)
        return kLpfEnvSyncMode;
    if (index >= kHpfEnvSyncAttack && index <= kHpfEnvSyncRelease)
        return kHpfEnvSyncMode;
    return -1;
}

float BeatSyncQuantizeParamConvert::convert (float value, bool fine) const
{
    const int syncSwitch = syncSwitchFor (index);
    // The -1 test comes first so that readParameter is never asked for it.
    if (syncSwitch < 0 || readParameter (syncSwitch) != switchOn)
        return value;

    return snapToSteps (value, fine ? fineBeatSteps : quarterBeatSteps);
}

} // namespace Halvorn
