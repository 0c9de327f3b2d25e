#pragma once

#include <juce_core/juce_core.h>

namespace Halvorn
{
/** A read-only source of presets: the programs of a fresh bank, the default preset
    new programs start from, and the names and defaults of the parameters. */
class PresetProvider
{
public:
    /** One preset: a value for each program parameter and its descriptive texts. */
    class Preset
    {
    public:
        virtual ~Preset() = default;

        /** Normalised value of the parameter with the given index. */
        virtual float getParameterValue (int index) const = 0;
        /** Number of program parameters the preset holds. */
        virtual int getNumProgramParameters() const = 0;
        /** Display name; names may repeat within a bank. */
        virtual juce::String getName() const = 0;
        /** Category the browser groups the preset under. */
        virtual juce::String getCategory() const = 0;
        /** Who made the sound; may be empty. */
        virtual juce::String getAuthor() const = 0;
        /** Web address of the author, a bare host name; may be empty. */
        virtual juce::String getUrl() const = 0;
        /** A playing hint; usually empty. */
        virtual juce::String getInfo() const = 0;
        /** Version of the plug-in the preset was made for. */
        virtual juce::String getVersion() const = 0;
    };

    virtual ~PresetProvider() = default;

    /** Number of presets in a fresh bank; the default preset is not one of them. */
    virtual int getNumPresets() const = 0;
    /** Number of parameters, program and instance parameters together. */
    virtual int getNumParameters() const = 0;
    /** Number of parameters every preset stores. */
    virtual int getNumProgramParameters() const = 0;
    /** Identifier of the program parameter with the given index. */
    virtual juce::String getProgramParameterName (int index) const = 0;
    /** The preset at the given position of a fresh bank; it lives as long as the provider. */
    virtual const Preset& getPreset (int index) const = 0;
    /** The preset new programs start from; it lives as long as the provider. */
    virtual const Preset& getDefaultPreset() const = 0;
    /** Number of parameters stored once per plug-in instance. */
    virtual int getNumInstanceParameters() const = 0;
    /** Identifier of the instance parameter with the given index. */
    virtual juce::String getInstanceParameterName (int index) const = 0;
    /** Start value of the instance parameter with the given index. */
    virtual float getInstanceParameterDefault (int index) const = 0;
};

} // namespace Halvorn
