/*
 * Judges the factory bank as a whole by counting over the raw preset table instead of asking for
 * single presets. Each row is copied into an array of its program parameters, which is then
 * compared with other rows, with fixed switch values or with the Init values. A change to a few
 * presets can therefore fail a test here even if each preset is valid by itself.
 */
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

using namespace Halvorn;

namespace
{
using Row = std::array<float, kNumProgramParameters>;

// Copies the program parameters only; later columns are left out, so two rows that differ just
// there count as equal. An array also brings the ordering that std::set needs.
Row rowOf (int row)
{
    Row r{};
    for (int i = 0; i < kNumProgramParameters; ++i)
        r[(size_t) i] = VelmoraPresetProvider::factoryPresetValue[row][i];
    return r;
}

// Both ends are included, so (0, 10) looks at eleven parameters, and one exact difference is
// enough.
bool differsFromInit (const Row& v, int from, int to)
{
    for (int i = from; i <= to; ++i)
        if (v[(size_t) i] != VelmoraParameterInitValue[i])
            return true;
    return false;
}
} // namespace

TEST (FactoryBankDesign, EveryProgramSoundsDifferent)
{
    std::set<Row> distinct;

    for (int row = 0; row < VelmoraPresetProvider::kNumPresetRows; ++row)
        EXPECT_TRUE (distinct.insert (rowOf (row)).second) << "row " << row << " repeats an earlier row";
}

TEST (FactoryBankDesign, SwitchValuesBetweenTheSettingsOccur)
{
    int ampSyncHalf = 0, ampSyncOdd = 0, phaserOdd = 0;

    for (int row = 0; row < VelmoraPresetProvider::kNumFactoryPresets; ++row)
    {
        const auto v = rowOf (row);
        // The comparison is exact: a table value rounded to 0.19 would no longer count as
        // 0.189428.
        ampSyncHalf += v[kAmpEnvSyncMode] == 0.5f;
        ampSyncOdd += v[kAmpEnvSyncMode] == 0.189428f;
        phaserOdd += v[kPhaserEnable] == 0.962035f;
    }

    EXPECT_GE (ampSyncHalf, 2);
    EXPECT_GE (ampSyncOdd, 2);
    EXPECT_EQ (phaserOdd, 1);
}

TEST (FactoryBankDesign, EverySectionIsUsedByTenPrograms)
{
    struct Section
    {
        const char* name;
        std::function<bool (const Row&)> used;
    };

    // The inner lambda copies from and to, because it is called long after range has returned.
    const auto range = [] (int from, int to)
    { return [=] (const Row& v)
      { return differsFromInit (v, from, to); }; };
    // The ranges are bare parameter indices and must follow any change in the parameter order.
    // Levels compared with 0.5 count as unused in the middle, those compared with 0 at the bottom.
    const Section sections[] = {
        { "Osc", range (0, 10) },
        { "Pitch", range (11, 16) },
        { "LPF", range (17, 21) },
        { "HPF", range (22, 25) },
        { "Spread", [] (const Row& v)
          { return v[kSpread] > 0.0f; } },
        { "LFO", [] (const Row& v)
          { return v[kPitchLfo1Level] != 0.5f || v[kLpfCutoffLfoLevel] != 0.5f || v[kHpfCutoffLfoLevel] != 0.5f || v[kAmpLfoLevel] > 0.0f; } },
        { "Vibra", [] (const Row& v)
          { return v[kVibraTune] != 0.5f; } },
        { "Trill", [] (const Row& v)
          { return v[kBleepTune] != 0.5f; } },
        { "Amp", range (62, 72) },
        { "Drive", [] (const Row& v)
          { return v[kDrive] > 0.0f; } },
        { "LPF env", [] (const Row& v)
          { return v[kLpfCutoffEnvLevel] != 0.5f; } },
        { "HPF env", [] (const Row& v)
          { return v[kHpfCutoffEnvLevel] != 0.5f; } },
        { "Phaser", [] (const Row& v)
          { return v[kPhaserEnable] > 0.0f; } },
        { "Delay", [] (const Row& v)
          { return v[kDelayEnable] == 1.0f && (v[kHpfDelayMix] > 0.0f || v[kBpfDelayMix] > 0.0f); } },
        { "Eq", [] (const Row& v)
          { return v[kEqEnable] > 0.0f; } },
    };

    for (const auto& section : sections)
    {
        int users = 0;
        for (int row = 0; row < VelmoraPresetProvider::kNumFactoryPresets; ++row)
            users += section.used (rowOf (row));

        // Reports each section that falls short, as a failure does not end the loop.
        EXPECT_GE (users, 10) << section.name;
    }
}
