#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Halvorn
{
/** Brings every parameter value a stored tree holds into 0..1: the "value" of each child of
    a "parameters" node (the k-th child belongs to parameter k of a program, or to instance
    parameter k of a state, the node whose parent also holds "presets") and the "min" and
    "max" of each "entry" node (which belong to the parameter its "tag" names). A value
    below 0 or above 1, infinities included, becomes the nearer bound; NaN, which has no
    nearer bound, becomes the Init value of its parameter (0 for a position or tag that
    names none). A value read the way the loaders read it (a number in a text, an int)
    and found in range is left exactly as stored, so the tree of a sound file is not
    changed at all and writes the same bytes again.

    tree may be a whole tree or one node of one, attached to its parent: a child of a
    "parameters" node is judged by its position there. */
void clampStoredValues (juce::ValueTree tree);

/** Applies the rule of clampStoredValues to tree alone, not to its descendants: the values
    of the children of a "parameters" node, the bounds of an "entry" node. */
void clampStoredValuesOfNode (juce::ValueTree tree);
}
