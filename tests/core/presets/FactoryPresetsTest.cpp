/*
 * Pins down the factory bank as VelmoraPresetProvider hands it out: its size, names, categories,
 * authors, texts and values. Most tests ask the provider for presets by row and compare them with
 * literals written here, while the range check reads the raw table. The bank fills rows 0 to 253,
 * and the Init preset has a row of its own outside it. Since presets are known by their row,
 * inserting or moving one breaks several tests at once.
 */
#include "core/parameters/ParameterTable.h"
#include "core/presets/VelmoraPresetProvider.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>

using namespace Halvorn;

namespace
{
// Two presets given value by value, so that a shifted or mistyped column shows.
const float INSECTOPLASM[kNumProgramParameters] = {
    1.0f, 0.2f, 0.0f, 1.0f, 0.4f, 0.035f, 0.0f, 0.0f, 0.25f, 0.25f,
    0.59f, 0.16f, 0.5f, 0.5f, 0.12f, 0.52f, 0.5f, 0.616667f, 0.55f, 0.5f,
    0.875f, 0.0f, 0.466667f, 0.35f, 0.5f, 0.505f, 0.475f, 0.805f, 1.0f, 1.0f,
    0.675f, 0.0f, 0.0f, 1.0f, 0.761905f, 0.46875f, 0.03125f, 1.0f, 1.0f, 1.0f,
    0.722066f, 0.66f, 0.0f, 0.0f, 1.0f, 0.761905f, 0.375f, 0.0f, 0.09375f, 1.0f,
    1.0f, 0.55f, 0.5f, 0.0f, 0.0f, 1.0f, 0.333333f, 0.125f, 0.0f, 1.0f,
    0.4206f, 0.333333f, 0.0f, 1.0f, 0.05f, 0.0f, 0.2152f, 0.855f, 0.1f, 0.000977f,
    0.0625f, 0.0625f, 0.0625f, 0.305f, 1.0f, 0.05f, 0.0f, 0.2152f, 0.0f, 0.1f,
    0.0f, 0.0625f, 0.0f, 0.0625f, 1.0f, 0.05f, 0.0f, 0.2152f, 0.0f, 0.1f,
    0.0f, 0.1875f, 0.03125f, 0.0f, 1.0f, 0.7f, 0.315f, 0.5f, 0.825f, 0.0f,
    1.0f, 1.0f, 0.125f, 0.1876f, 0.325f, 0.275f, 0.2f, 0.0f, 0.15f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.945f, 0.0f, 0.0f, 0.5f, 1.0f, 0.9f, 0.0f,
    0.305f
};

// Ten values to a line, so the position gives the index: 0.8f, fourth on the third line, is index
// 23. Too many values would not compile, but a missing one would shift the rest and leave a silent
// 0 at the end.
const float VELMO_LEAD[kNumProgramParameters] = {
    1.0f, 0.65625f, 0.05f, 0.18f, 0.0f, 1.0f, 0.0f, 0.2f, 0.0f, 0.16f,
    0.53f, 0.0f, 0.55f, 0.0f, 0.01125f, 1.0f, 0.5f, 0.354167f, 0.854167f, 0.533333f,
    0.81f, 0.0f, 0.116667f, 0.8f, 0.45f, 0.57f, 0.18f, 0.07f, 0.0f, 0.0f,
    0.185001f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f,
    0.535626f, 0.68f, 0.0f, 0.0f, 1.0f, 0.47619f, 0.0f, 0.0f, 1.0f, 1.0f,
    0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.47619f, 0.0f, 0.0f, 1.0f,
    0.5f, 0.333333f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.86f, 0.185f, 0.0625f,
    0.0f, 0.40625f, 0.21875f, 0.405f, 1.0f, 0.0f, 0.0f, 0.0052f, 0.115001f, 0.18f,
    0.0f, 0.0625f, 0.8125f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.515f, 0.19f,
    0.21875f, 0.1875f, 0.6875f, 0.625f, 0.0f, 0.715f, 0.375f, 0.38f, 0.66f, 0.235f,
    1.0f, 0.0f, 0.125f, 0.1876f, 0.619048f, 0.333333f, 0.13f, 0.48f, 0.15f, 0.0f,
    0.11f, 0.2f, 0.0f, 0.945f, 0.156801f, 0.0f, 0.5f, 1.0f, 0.9f, 0.0f,
    0.53f
};

class FactoryPresets : public ::testing::Test
{
protected:
    VelmoraPresetProvider provider;
    // Needs provider to be declared above it, as members are initialised in the order of their
    // declaration.
    const int numPresets = provider.getNumPresets();
};
} // namespace

TEST_F (FactoryPresets, ProviderDescribesTheParameterSpace)
{
    EXPECT_EQ (numPresets, 254);
    // The 121 program parameters that a preset carries plus the one instance parameter.
    EXPECT_EQ (provider.getNumParameters(), 122);
    EXPECT_EQ (provider.getNumProgramParameters(), 121);
    EXPECT_EQ (provider.getNumInstanceParameters(), 1);
    EXPECT_EQ (provider.getProgramParameterName (0), "kOscRetrigMode");
    EXPECT_EQ (provider.getProgramParameterName (120), "kEq2Gain");
    EXPECT_EQ (provider.getInstanceParameterName (0), "kMasterLevel");
    EXPECT_EQ (provider.getInstanceParameterDefault (0), 0.5f);
    // Index 1 is already past the only instance parameter and gives 0.
    EXPECT_EQ (provider.getInstanceParameterDefault (1), 0.0f);
    EXPECT_EQ (provider.getPreset (0).getNumProgramParameters(), 121);
}

TEST_F (FactoryPresets, BankHoldsTheCategoryCounts)
{
    std::map<juce::String, int> counts;

    for (int row = 0; row < numPresets; ++row)
        ++counts[provider.getPreset (row).getCategory()];

    // The counts add up to the 254 presets of the bank. Comparing whole maps also catches a
    // misspelt category, which would show up as an extra entry.
    const std::map<juce::String, int> expected = { { "SFX", 62 }, { "Keys", 43 }, { "Lead", 40 }, { "Pad", 34 }, { "Arp", 23 }, { "Buzz", 21 }, { "Bass", 21 }, { "Bleep", 10 } };

    EXPECT_EQ (counts, expected);
}

TEST_F (FactoryPresets, RepeatedNamesAreTellApartByPosition)
{
    struct Case
    {
        int row;
        const char* name;
        const char* category;
    };

    // Cannibal differs at least in its category, but the two Raidon rows, 210 and 239, share both
    // name and category, so only the row tells them apart.
    const Case cases[] = { { 0, "Insectoplasm", "Arp" },
                           { 7, "Cannibal", "Lead" },
                           { 87, "Velmo Lead", "Lead" },
                           { 170, "Cannibal", "Arp" },
                           { 206, "Scream", "Buzz" },
                           { 210, "Raidon", "Buzz" },
                           { 239, "Raidon", "Buzz" },
                           { 253, "Zamboonie", "Bleep" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (provider.getPreset (c.row).getName(), c.name) << "row " << c.row;
        EXPECT_EQ (provider.getPreset (c.row).getCategory(), c.category) << "row " << c.row;
    }
}

TEST_F (FactoryPresets, TellingRowsHoldTheirExactValues)
{
    struct Case
    {
        int row;
        const float* values;
    };

    // Compares for exact equality, so the literals must be the very floats of the table, not
    // rounded ones.
    for (const auto& c : { Case{ 0, INSECTOPLASM }, Case{ 87, VELMO_LEAD } })
        for (int index = 0; index < kNumProgramParameters; ++index)
            EXPECT_EQ (provider.getPreset (c.row).getParameterValue (index), c.values[index]) << "row " << c.row << " index " << index;
}

TEST_F (FactoryPresets, EveryValueIsNormalisedAndSpareColumnsAreZero)
{
    for (int row = 0; row < VelmoraPresetProvider::kNumPresetRows; ++row)
    {
        for (int column = 0; column < VelmoraPresetProvider::kNumPresetColumns; ++column)
        {
            const float value = VelmoraPresetProvider::factoryPresetValue[row][column];
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "row " << row << " column " << column;
        }

        // The master level belongs to the instance, not to a preset, so its column stays 0
        // although the parameter's own default is 0.5. Column kNumParameters is the first one past
        // the parameters.
        EXPECT_EQ (VelmoraPresetProvider::factoryPresetValue[row][kMasterLevel], 0.0f) << "row " << row;
        EXPECT_EQ (VelmoraPresetProvider::factoryPresetValue[row][kNumParameters], 0.0f) << "row " << row;
    }
}

TEST_F (FactoryPresets, InitIsTheDefaultPresetAndNotInTheBank)
{
    const auto& init = provider.getDefaultPreset();

    EXPECT_EQ (init.getName(), "Init");
    EXPECT_EQ (init.getCategory(), "Init");
    EXPECT_EQ (init.getAuthor(), "");
    EXPECT_EQ (init.getUrl(), "");
    EXPECT_EQ (init.getInfo(), "");
    EXPECT_EQ (init.getVersion(), "1.2.5");
    // Compares addresses: the Init row and the default preset must be one object, not two equal
    // ones.
    EXPECT_EQ (&provider.getPreset (VelmoraPresetProvider::kInitPresetRow), &init);

    for (int index = 0; index < kNumProgramParameters; ++index)
        EXPECT_EQ (init.getParameterValue (index), VelmoraParameterInitValue[index]) << "index " << index;

    for (int row = 0; row < numPresets; ++row)
    {
        EXPECT_NE (provider.getPreset (row).getName(), "Init") << "row " << row;
        EXPECT_NE (provider.getPreset (row).getCategory(), "Init") << "row " << row;
        EXPECT_EQ (provider.getPreset (row).getVersion(), "1.2.5") << "row " << row;
    }
}

TEST_F (FactoryPresets, OnlyScreamCarriesAnInfoText)
{
    // The loop includes the Init row, hence the <= here. Row 206 is Scream.
    for (int row = 0; row <= VelmoraPresetProvider::kInitPresetRow; ++row)
        EXPECT_EQ (provider.getPreset (row).getInfo(), row == 206 ? "Play C2" : "") << "row " << row;
}

// The bank falls into three blocks: rows 0 to 75 by one author, 76 to 222 by the designers, 223 to
// 253 by a firm. That is 76 + 147 + 31 = 254 rows, so none is left out.
TEST_F (FactoryPresets, AuthorsFollowTheirRowRanges)
{
    // Accepts a name with a dot but without a scheme, slash or space: a.b passes, a.b/c does not.
    const auto isBareHostName = [] (const juce::String& url)
    {
        return url.isNotEmpty() && ! url.contains ("://") && ! url.containsAnyOf ("/ ") && url.contains (".");
    };

    for (int row = 0; row <= 75; ++row)
    {
        EXPECT_EQ (provider.getPreset (row).getAuthor(), "Halvorn") << "row " << row;
        EXPECT_EQ (provider.getPreset (row).getUrl(), provider.getPreset (0).getUrl()) << "row " << row;
    }

    EXPECT_TRUE (isBareHostName (provider.getPreset (0).getUrl()));

    // The designers work in contiguous runs: a name that ends its run never returns.
    std::set<juce::String> designers;
    // Starts empty, so the first designer at row 76 already counts as a change and is recorded.
    juce::String previous;

    for (int row = 76; row <= 222; ++row)
    {
        const auto author = provider.getPreset (row).getAuthor();
        EXPECT_TRUE (author.isNotEmpty() && author != "Halvorn") << "row " << row;
        EXPECT_EQ (provider.getPreset (row).getUrl(), "") << "row " << row;

        // Names are inserted only where the author changes. With rows A, A, B, A the last one
        // tries to insert A again, which fails and reports the row.
        if (author != previous)
        {
            EXPECT_TRUE (designers.insert (author).second) << author << " returns at row " << row;
        }

        previous = author;
    }

    EXPECT_EQ (designers.size(), 12u);

    const auto firm = provider.getPreset (223).getAuthor();
    // Checked against the designers as well, so the last block cannot simply continue one of their
    // runs.
    EXPECT_TRUE (firm.isNotEmpty() && firm != "Halvorn" && designers.count (firm) == 0) << firm;
    EXPECT_TRUE (isBareHostName (provider.getPreset (223).getUrl()));
    EXPECT_NE (provider.getPreset (223).getUrl(), provider.getPreset (0).getUrl());

    for (int row = 223; row <= 253; ++row)
    {
        EXPECT_EQ (provider.getPreset (row).getAuthor(), firm) << "row " << row;
        EXPECT_EQ (provider.getPreset (row).getUrl(), provider.getPreset (223).getUrl()) << "row " << row;
    }
}

// With assertions on, a stray index stops in the debugger instead; the release
// build must still stay inside the tables.
#if ! JUCE_DEBUG
TEST_F (FactoryPresets, StrayIndicesStayInsideTheTables)
{
    // A row out of range is moved to the nearest end: below 0 gives the first preset, above the
    // table gives Init. The extreme ints would expose arithmetic that overflows on the index.
    EXPECT_EQ (&provider.getPreset (-1), &provider.getPreset (0));
    EXPECT_EQ (&provider.getPreset (INT_MIN), &provider.getPreset (0));
    EXPECT_EQ (&provider.getPreset (255), &provider.getDefaultPreset());
    EXPECT_EQ (&provider.getPreset (INT_MAX), &provider.getDefaultPreset());

    const auto& preset = provider.getPreset (0);

    // Columns are not moved to the nearest end but read as 0. Preset 0 shows the difference, since
    // its column 0 holds 1.0, which is what -1 would return if it were clamped.
    for (int index : { -1, INT_MIN, int (VelmoraPresetProvider::kNumPresetColumns), INT_MAX })
        EXPECT_EQ (preset.getParameterValue (index), 0.0f) << "index " << index;

    // This column does exist in the table; it is a spare one that holds 0.
    EXPECT_EQ (preset.getParameterValue (kNumParameters), 0.0f);
    EXPECT_EQ (provider.getProgramParameterName (-1), "");
    EXPECT_EQ (provider.getProgramParameterName (kNumProgramParameters), "");
    EXPECT_EQ (provider.getInstanceParameterName (1), "");
    // A preset constructed directly, without the provider, limits its row in the same way.
    EXPECT_EQ (VelmoraPresetProvider::VelmoraPreset (1000).getName(), "Init");
}
#endif
