#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

namespace Halvorn
{
/** Builds the value tree of a stream that isWellFormedTreeStream has accepted, in one
    pass and with the very result juce::ValueTree::readFromData gives for it: the same
    types, property order, values (duplicate property names overwrite, as there) and
    children. Each distinct name is turned into an identifier once, rather than once per
    occurrence, and no stream object stands between the bytes and the tree. Only for
    checked bytes: it trusts every count and length. */
juce::ValueTree buildTreeFromCheckedStream (const uint8_t* data, size_t size);
}
