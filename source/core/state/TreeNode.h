#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** A new node of type holding copies of the given properties, in their order. They are
    handed to the node in one go, as its constructor from a property list does, instead of
    one by one through setProperty, which searches the node's names and sends a change
    message for each. The names must all differ. */
juce::ValueTree createTreeNode (const juce::Identifier& type, const juce::NamedValueSet::NamedValue* properties, int numProperties);
}
