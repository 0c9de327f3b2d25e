/*
 * Expands one row list several times, each time with another definition of VELMORA_PARAMETER, so
 * that identifiers, host names and start values come from the same rows and cannot drift apart.
 * Compile-time checks tie the row order to the enumeration, which lets the lookups use a parameter
 * index directly as an array position. Hand-written tables then group the indices into sections
 * and tempo-sync pairs. The lookup functions read only these constants, so they share no changing
 * state and need no call order.
 */
#include "core/parameters/ParameterTable.h"

namespace Halvorn
{
namespace
{
// The host name of every placeholder index beyond the real parameters.
const char* const UNUSED_PARAMETER_NAME = "Unused";

// The rows of VelmoraParameterRows.inc, reduced to their indices, so that the
// compiler can check that they follow the enumeration without gaps.
constexpr VelmoraParameterIndex ROW_ORDER[] = {
#define VELMORA_PARAMETER(identifier, hostName, initValue) identifier,
#include "core/parameters/VelmoraParameterRows.inc"
#undef VELMORA_PARAMETER
};

// Compares each row's position with the value of its enumerator. Two swapped rows make this false
// although the number of rows still matches, so the count check alone would not find them.
constexpr bool rowsFollowTheEnumeration()
{
    for (int row = 0; row < kNumParameters; ++row)
        if (ROW_ORDER[row] != row)
            return false;

    return true;
}

// Also catches a surplus row at the end, which the loop above would not look at because it stops
// at kNumParameters.
static_assert (sizeof (ROW_ORDER) / sizeof (ROW_ORDER[0]) == kNumParameters, "one row per parameter");
static_assert (rowsFollowTheEnumeration(), "the parameter rows must be in index order");
} // namespace

// The # operator turns the identifier itself into the text, so renaming an enumerator in the row
// list also changes the string handed out as the parameter's name.
const char* const VelmoraParameterIdentifierString[kNumParameters] = {
#define VELMORA_PARAMETER(identifier, hostName, initValue) #identifier,
#include "core/parameters/VelmoraParameterRows.inc"
#undef VELMORA_PARAMETER
};

const char* const VelmoraParameterHostName[kNumHostParameters] = {
#define VELMORA_PARAMETER(identifier, hostName, initValue) hostName,
#include "core/parameters/VelmoraParameterRows.inc"
#undef VELMORA_PARAMETER
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME,
    UNUSED_PARAMETER_NAME
};

// An array with too few initialisers still compiles and ends in null pointers, so the number of
// placeholders is checked here. If a parameter is added while kNumHostParameters stays the same,
// one placeholder line has to go and the 8 becomes 7.
static_assert (kNumHostParameters - kNumParameters == 8, "eight placeholder names follow the real ones");

const float VelmoraParameterInitValue[kNumParameters] = {
#define VELMORA_PARAMETER(identifier, hostName, initValue) initValue,
#include "core/parameters/VelmoraParameterRows.inc"
#undef VELMORA_PARAMETER
};

// Index 120 is the last one stored in programs, 121 is kMasterLevel, and both 122 and -1 fall
// through the two tests to none.
ParameterStorage getParameterStorage (int hostIndex) noexcept
{
    if (hostIndex >= 0 && hostIndex < kNumProgramParameters)
        return ParameterStorage::program;

    if (hostIndex == kMasterLevel)
        return ParameterStorage::instance;

    return ParameterStorage::none;
}

float getControlDefault (int hostIndex) noexcept
{
    // The limit is kNumParameters and not the host count, because the start value table has no
    // entries for the placeholders: index 125 must be answered here or it would read past the end.
    if (hostIndex < 0 || hostIndex >= kNumParameters)
        return 0.0f;

    return VelmoraParameterInitValue[hostIndex];
}

const char* getParameterHostName (int hostIndex) noexcept
{
    // This table does include the placeholders, so index 125 finds its text in the table, while -1
    // and 130 get the same text from here.
    if (hostIndex < 0 || hostIndex >= kNumHostParameters)
        return UNUSED_PARAMETER_NAME;

    return VelmoraParameterHostName[hostIndex];
}

//==============================================================================
const ParameterSection VelmoraParameterSections[kNumParameterSections] = {
    { "Osc", kOscRetrigMode, kOscTrim },
    { "Pitch", kPitchPorta, kPitchLfo1Level },
    { "LPF", kLpfCutoffPitchLevel, kLpfCutoffSpread },
    { "HPF", kHpfCutoffPitchLevel, kHpfResonance },
    { "Spread", kSpreadLfoRate, kSpread },
    { "LFO", kLfo1SyncMode, kLfo1SyncEnvHold },
    { "Vibra", kVibraSyncMode, kVibraSyncEnvHold },
    { "Trill", kBleepSyncMode, kBleepSyncEnvHold },
    { "Master", kAmp, kAmpVeloSens },
    { "Amp", kAmpLfoLevel, kAmpEnvSyncRelease },
    { "Drive", kDrive, kDrive },
    { "LPF Envelope", kLpfEnvSyncMode, kLpfEnvSyncRelease },
    { "HPF Envelope", kHpfEnvSyncMode, kHpfEnvSyncRelease },
    { "Phaser", kPhaserEnable, kPhaserFeedback },
    { "Delay", kDelayEnable, kBpfDelayCutoff },
    { "Eq", kEqEnable, kEq2Gain },
    { "Master Gain", kMasterLevel, kMasterLevel }
};

// Searches the sections from the front with both ends inclusive, so a section of a single
// parameter, such as "Drive" with equal first and last index, still matches.
int getParameterSection (int index) noexcept
{
    for (int section = 0; section < kNumParameterSections; ++section)
        if (index >= VelmoraParameterSections[section].firstIndex && index <= VelmoraParameterSections[section].lastIndex)
            return section;

    return -1;
}

//==============================================================================
const TempoSyncGroup VelmoraTempoSyncGroups[kNumTempoSyncGroups] = {
    { "LFO",
      kLfo1SyncMode,
      4,
      { kLfo1Rate, kLfo1DelayTime, kLfo1EnvTime, kLfo1EnvHold },
      { kLfo1SyncRate, kLfo1SyncDelayTime, kLfo1SyncEnvTime, kLfo1SyncEnvHold } },
    { "Vibra",
      kVibraSyncMode,
      4,
      { kVibraRate, kVibraDelayTime, kVibraEnvTime, kVibraEnvHold },
      { kVibraSyncRate, kVibraSyncDelayTime, kVibraSyncEnvTime, kVibraSyncEnvHold } },
    { "Trill",
      kBleepSyncMode,
      4,
      { kBleepRate, kBleepDelayTime, kBleepEnvTime, kBleepEnvHold },
      { kBleepSyncRate, kBleepSyncDelayTime, kBleepSyncEnvTime, kBleepSyncEnvHold } },
    // The sustain levels of the envelopes are no times and have no synced twin.
    { "Amp Envelope",
      kAmpEnvSyncMode,
      4,
      { kAmpEnvAttack, kAmpEnvHold, kAmpEnvDecay, kAmpEnvRelease },
      { kAmpEnvSyncAttack, kAmpEnvSyncHold, kAmpEnvSyncDecay, kAmpEnvSyncRelease } },
    { "LPF Envelope",
      kLpfEnvSyncMode,
      4,
      { kLpfEnvAttack, kLpfEnvHold, kLpfEnvDecay, kLpfEnvRelease },
      { kLpfEnvSyncAttack, kLpfEnvSyncHold, kLpfEnvSyncDecay, kLpfEnvSyncRelease } },
    { "HPF Envelope",
      kHpfEnvSyncMode,
      4,
      { kHpfEnvAttack, kHpfEnvHold, kHpfEnvDecay, kHpfEnvRelease },
      { kHpfEnvSyncAttack, kHpfEnvSyncHold, kHpfEnvSyncDecay, kHpfEnvSyncRelease } },
    // Unused pair slots are -1.
    { "Delay",
      kDelaySyncMode,
      2,
      { kDelayLengthL, kDelayLengthR, -1, -1 },
      { kDelaySyncLengthL, kDelaySyncLengthR, -1, -1 } }
};

} // namespace Halvorn
