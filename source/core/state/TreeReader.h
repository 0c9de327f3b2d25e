#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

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

/** Told, while a stream is being checked, of each part of it as soon as its bytes have
    passed: what a reader needs to start building a large tree (the programs of a bank)
    before the check has reached its end. Nothing it is told counts for anything until the
    whole check has passed. */
class TreeStreamProgress
{
public:
    virtual ~TreeStreamProgress() = default;

    /** The root (level 0) or a child of it (level 1), beginning at start, has passed up to
        its children: its name, its properties and the count of its children. */
    virtual void headerChecked (int level, size_t start) = 0;

    /** A grandchild of the root has passed whole: it lies from start up to end. */
    virtual void grandchildChecked (size_t start, size_t end) = 0;
};

/** True when the bytes hold exactly one value tree in JUCE's binary stream form,
    whose every count and length fits the bytes that follow it, nested no deeper than
    maxStoredTreeDepth, within the name and property limits above and with no bytes left
    over. Allocates nothing itself; progress, when given, is told of each part that passes
    (in stream order, on the calling thread) as the check goes. */
bool isWellFormedTreeStream (const void* data, size_t size, TreeStreamProgress* progress = nullptr);

/** The one border through which every stored tree (file or chunk) enters the plug-in:
    the tree the bytes hold when isWellFormedTreeStream accepts them, with every stored
    parameter value brought into 0..1 (clampStoredValues), otherwise an invalid tree. */
juce::ValueTree readTreeChecked (const void* data, size_t size);

/** Reads a tree file whose root must be of the given type: the root type name at the
    start of the file is compared first, before the rest is loaded. A missing,
    unreadable, oversized, foreign or malformed file gives an invalid tree. */
juce::ValueTree readTreeFileChecked (const juce::File& file, const juce::Identifier& rootType);
}
