#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <vector>

namespace Halvorn
{
/** Deepest nesting of nodes (and of arrays inside property values) that a stored tree
    may have; the deepest tree the plug-in writes has seven levels. */
constexpr int maxStoredTreeDepth = 16;

/** Most distinct node type and property names a stored tree may use; the plug-in's own
    trees use about twenty. JUCE looks up every new name among all names known so far,
    so a stream of ever new names would take quadratic time to load. */
constexpr int maxDistinctTreeNames = 1024;

/** Most properties one stored node may have; a program has six. JUCE searches a node's
    properties for every property it reads into it. */
constexpr int maxPropertiesPerStoredNode = 256;

/** Largest tree file the plug-in reads into memory; a bank of ten thousand programs
    stays well below it. */
constexpr juce::int64 maxStoredTreeFileBytes = 64 * 1024 * 1024;

/** Where the children and grandchildren of a stream's root begin, in stream order: what a
    reader needs to share the building of a large tree (the programs of a bank) out. */
struct TreeStreamOutline
{
    struct Node
    {
        size_t start;
        int level; // 1 for a child of the root, 2 for a grandchild
    };

    std::vector<Node> nodes;
};

/** True when the bytes hold exactly one value tree in JUCE's binary stream form,
    whose every count and length fits the bytes that follow it, nested no deeper than
    maxStoredTreeDepth, within the name and property limits above and with no bytes left
    over. Allocates nothing, unless outline is given: it then receives the outline of the
    stream (meaningful only when the answer is true). */
bool isWellFormedTreeStream (const void* data, size_t size, TreeStreamOutline* outline = nullptr);

/** The one border through which every stored tree (file or chunk) enters the plug-in:
    the tree the bytes hold when isWellFormedTreeStream accepts them, otherwise an
    invalid tree. */
juce::ValueTree readTreeChecked (const void* data, size_t size);

/** Reads a tree file whose root must be of the given type: the root type name at the
    start of the file is compared first, before the rest is loaded. A missing,
    unreadable, oversized, foreign or malformed file gives an invalid tree. */
juce::ValueTree readTreeFileChecked (const juce::File& file, const juce::Identifier& rootType);
}
