#pragma once

#include <juce_core/juce_core.h>

namespace Halvorn
{
/** Node types and property names of the plug-in's state tree, shared by the state,
    the bank and preset files, the host chunks and the legacy import. */
namespace StateTreeIds
{
// Node types
inline const juce::Identifier state{ "state" };
inline const juce::Identifier presets{ "presets" };
inline const juce::Identifier preset{ "preset" };
inline const juce::Identifier parameters{ "parameters" };
inline const juce::Identifier parameter{ "parameter" };
inline const juce::Identifier midi{ "midi" };
inline const juce::Identifier controllers{ "controllers" };
inline const juce::Identifier controller{ "controller" };
inline const juce::Identifier entry{ "entry" };

// Properties
inline const juce::Identifier version{ "version" };
inline const juce::Identifier currentProgramIndex{ "currentProgramIndex" };
inline const juce::Identifier name{ "name" };
inline const juce::Identifier category{ "category" };
inline const juce::Identifier author{ "author" };
inline const juce::Identifier url{ "url" };
inline const juce::Identifier info{ "info" };
inline const juce::Identifier tag{ "tag" };
inline const juce::Identifier value{ "value" };
inline const juce::Identifier min{ "min" };
inline const juce::Identifier max{ "max" };

/** The integer "version" of a "state" root. */
constexpr int stateVersion = 0;
}
}
