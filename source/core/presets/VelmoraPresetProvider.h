#pragma once

#include "core/presets/PresetProvider.h"
#include "engine/parameters/VelmoraParameterIndex.h"

namespace Halvorn
{
/** The factory presets compiled into the plug-in: 254 programs of a fresh bank and
    the default preset "Init". A small value object; build it where it is needed. */
class VelmoraPresetProvider : public PresetProvider
{
public:
    /** Number of presets in a fresh bank. */
    static constexpr int kNumFactoryPresets = 254;
    /** Row of the default preset "Init", right after the bank. */
    static constexpr int kInitPresetRow = kNumFactoryPresets;
    /** Rows of the value table: the bank and "Init". */
    static constexpr int kNumPresetRows = kNumFactoryPresets + 1;
    /** Columns of the value table: every parameter index plus one spare column, all readable. */
    static constexpr int kNumPresetColumns = kNumParameters + 1;
    /** Entries of each text table; the last one is null and never read. */
    static constexpr int kNumTextRows = kNumPresetRows + 1;

    /** One row of the factory tables. */
    class VelmoraPreset : public Preset
    {
    public:
        /** Builds the preset of the given row; VelmoraPresetProvider fills its rows itself. */
        explicit VelmoraPreset (int rowToUse = 0) noexcept;

        float getParameterValue (int index) const override;
        int getNumProgramParameters() const override;
        juce::String getName() const override;
        juce::String getCategory() const override;
        juce::String getAuthor() const override;
        juce::String getUrl() const override;
        juce::String getInfo() const override;
        juce::String getVersion() const override;

    private:
        int row;
    };

    VelmoraPresetProvider() noexcept;

    int getNumPresets() const override;
    int getNumParameters() const override;
    int getNumProgramParameters() const override;
    juce::String getProgramParameterName (int index) const override;
    const Preset& getPreset (int index) const override;
    const Preset& getDefaultPreset() const override;
    int getNumInstanceParameters() const override;
    juce::String getInstanceParameterName (int index) const override;
    float getInstanceParameterDefault (int index) const override;

    /** Normalised value of parameter index c in preset row r; columns 121 and 122 are 0. */
    static const float factoryPresetValue[kNumPresetRows][kNumPresetColumns];
    /** Name of each preset row. */
    static const char* const factoryPresetName[kNumTextRows];
    /** Category of each preset row. */
    static const char* const factoryPresetCategory[kNumTextRows];
    /** Author of each preset row; empty for "Init". */
    static const char* const factoryPresetAuthor[kNumTextRows];
    /** Author's web address of each preset row, a bare host name or empty. */
    static const char* const factoryPresetUrl[kNumTextRows];
    /** Playing hint of each preset row, mostly empty. */
    static const char* const factoryPresetInfo[kNumTextRows];

private:
    VelmoraPreset presets[kNumPresetRows];
};

} // namespace Halvorn
