#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** Lets go of tree, emptying the handle. When the tree is large (a state or bank of many
    programs), the longest list of children found on its first two levels is taken out and
    its nodes freed by up to maxHelperThreads threads besides the caller, so that the
    freeing is over sooner; the caller waits for them. Nodes that others still hold live
    on, as they would with the handle simply dropped. */
void releaseTreeAcrossThreads (juce::ValueTree& tree, int maxHelperThreads);
}
