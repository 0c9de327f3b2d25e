#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** Writes tree into destination in JUCE's binary tree form, byte for byte what
    juce::ValueTree::writeToStream writes, replacing what destination held. Names and the
    usual property values (numbers, booleans, texts) are copied straight into one buffer
    that grows by doubling; other values are written by JUCE itself. */
void writeTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& destination);
}
