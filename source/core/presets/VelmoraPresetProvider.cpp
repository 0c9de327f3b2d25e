/*
 * Serves the compiled-in factory tables through the PresetProvider interface. A preset object
 * holds only a row number and looks up its values and texts in the static tables when asked. The
 * provider's constructor gives each slot its row, and getPreset and getDefaultPreset return
 * references into that array. Indices outside a table are answered with the nearest row, zero or
 * an empty string.
 */
#include "core/presets/VelmoraPresetProvider.h"
#include "core/parameters/ParameterTable.h"

namespace Halvorn
{
namespace
{
// The plug-in version every factory preset, "Init" included, was made for.
const char* const FACTORY_PRESET_VERSION = "1.2.5";

// Number of parameters stored once per plug-in instance (kMasterLevel only).
constexpr int NUM_INSTANCE_PARAMETERS = kNumParameters - kNumProgramParameters;

// Both limits are inclusive: -1 becomes 0, and 300 becomes 254, the "Init" row.
int clampRow (int row) noexcept
{
    return juce::jlimit (0, VelmoraPresetProvider::kNumPresetRows - 1, row);
}
} // namespace

//==============================================================================
VelmoraPresetProvider::VelmoraPreset::VelmoraPreset (int rowToUse) noexcept
    : row (clampRow (rowToUse))
{
    // The two differ only when clamping changed the argument, that is, when it lay outside 0..254.
    jassert (row == rowToUse);
}

float VelmoraPresetProvider::VelmoraPreset::getParameterValue (int index) const
{
    // Callers pass program parameter indices; anything off the table reads as 0.
    jassert (index >= 0 && index < kNumPresetColumns);

    if (index < 0 || index >= kNumPresetColumns)
        return 0.0f;

    // Only the column needs a check above, because the constructor has already limited the row,
    // and a copied preset brings along a row limited in the same way.
    return factoryPresetValue[row][index];
}

int VelmoraPresetProvider::VelmoraPreset::getNumProgramParameters() const
{
    return kNumProgramParameters;
}

juce::String VelmoraPresetProvider::VelmoraPreset::getName() const
{
    return factoryPresetName[row];
}

juce::String VelmoraPresetProvider::VelmoraPreset::getCategory() const
{
    return factoryPresetCategory[row];
}

juce::String VelmoraPresetProvider::VelmoraPreset::getAuthor() const
{
    return factoryPresetAuthor[row];
}

juce::String VelmoraPresetProvider::VelmoraPreset::getUrl() const
{
    return factoryPresetUrl[row];
}

juce::String VelmoraPresetProvider::VelmoraPreset::getInfo() const
{
    return factoryPresetInfo[row];
}

juce::String VelmoraPresetProvider::VelmoraPreset::getVersion() const
{
    return FACTORY_PRESET_VERSION;
}

//==============================================================================
VelmoraPresetProvider::VelmoraPresetProvider() noexcept
{
    // The array's elements are first default-constructed, all with row 0. Without this loop each
    // index would return the first preset, and so would getDefaultPreset.
    for (int row = 0; row < kNumPresetRows; ++row)
        presets[row] = VelmoraPreset (row);
}

int VelmoraPresetProvider::getNumPresets() const
{
    return kNumFactoryPresets;
}

int VelmoraPresetProvider::getNumParameters() const
{
    return kNumParameters;
}

int VelmoraPresetProvider::getNumProgramParameters() const
{
    return kNumProgramParameters;
}

juce::String VelmoraPresetProvider::getProgramParameterName (int index) const
{
    jassert (index >= 0 && index < kNumProgramParameters);

    if (index < 0 || index >= kNumProgramParameters)
        return {};

    return VelmoraParameterIdentifierString[index];
}

const PresetProvider::Preset& VelmoraPresetProvider::getPreset (int index) const
{
    // Rows 0..253 are the bank and 254 is "Init"; a stray index gets the nearest row.
    jassert (index >= 0 && index < kNumPresetRows);
    return presets[clampRow (index)];
}

const PresetProvider::Preset& VelmoraPresetProvider::getDefaultPreset() const
{
    return presets[kInitPresetRow];
}

int VelmoraPresetProvider::getNumInstanceParameters() const
{
    return NUM_INSTANCE_PARAMETERS;
}

juce::String VelmoraPresetProvider::getInstanceParameterName (int index) const
{
    jassert (index >= 0 && index < NUM_INSTANCE_PARAMETERS);

    if (index < 0 || index >= NUM_INSTANCE_PARAMETERS)
        return {};

    // The instance parameters follow the program parameters in the shared tables: with 121 program
    // parameters, instance index 0 reads entry 121, kMasterLevel.
    return VelmoraParameterIdentifierString[kNumProgramParameters + index];
}

float VelmoraPresetProvider::getInstanceParameterDefault (int index) const
{
    if (index < 0 || index >= NUM_INSTANCE_PARAMETERS)
        return 0.0f;

    return VelmoraParameterInitValue[kNumProgramParameters + index];
}

} // namespace Halvorn
