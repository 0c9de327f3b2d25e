#include "core/state/StoredValues.h"

#include "core/parameters/ParameterTable.h"
#include "core/state/StateTreeIds.h"

#include <cmath>

namespace Halvorn
{
namespace
{
namespace ids = StateTreeIds;

float initValueOf (double parameter)
{
    if (! (parameter >= 0.0 && parameter < (double) kNumParameters) || parameter != std::floor (parameter))
        return 0.0f;

    return VelmoraParameterInitValue[(int) parameter];
}

void replaceProperty (juce::ValueTree& node, const juce::Identifier& name, double value)
{
    // JUCE takes two doubles closer than its epsilon for equal and would keep the stored
    // one (a tiny negative value); a value of another type in between is always taken, and
    // the property keeps its place.
    node.setProperty (name, juce::var(), nullptr);
    node.setProperty (name, value, nullptr);
}

void clampProperty (juce::ValueTree& node, const juce::Identifier& name, float initValue)
{
    if (! node.hasProperty (name))
        return;

    // Read as every loader reads it, through the value's own conversion to a number.
    const auto stored = (double) node[name];

    if (std::isnan (stored))
        replaceProperty (node, name, (double) initValue);
    else if (stored < 0.0)
        replaceProperty (node, name, 0.0);
    else if (stored > 1.0)
        replaceProperty (node, name, 1.0);
}

/** The parameter index of the first child of a "parameters" node: 0 in a program, the
    first instance parameter in a state. */
int firstParameterOf (const juce::ValueTree& parameters)
{
    return parameters.getParent().getChildWithName (ids::presets).isValid() ? (int) kNumProgramParameters : 0;
}

void clampParameter (juce::ValueTree& parameter, int index)
{
    clampProperty (parameter, ids::value, initValueOf ((double) index));
}

void clampSubtree (juce::ValueTree& node)
{
    clampStoredValuesOfNode (node);

    for (auto child : node)
        clampSubtree (child);
}
}

void clampStoredValuesOfNode (juce::ValueTree tree)
{
    if (tree.hasType (ids::parameters))
    {
        const int first = firstParameterOf (tree);

        for (int k = 0; k < tree.getNumChildren(); ++k)
        {
            auto parameter = tree.getChild (k);
            clampParameter (parameter, first + k);
        }
    }
    else if (tree.hasType (ids::entry))
    {
        const auto initValue = initValueOf ((double) tree[ids::tag]);
        clampProperty (tree, ids::min, initValue);
        clampProperty (tree, ids::max, initValue);
    }
}

void clampStoredValues (juce::ValueTree tree)
{
    const auto parent = tree.getParent();

    if (parent.hasType (ids::parameters))
        clampParameter (tree, firstParameterOf (parent) + parent.indexOf (tree));

    clampSubtree (tree);
}
}
