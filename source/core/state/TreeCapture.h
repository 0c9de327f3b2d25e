#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace Halvorn
{
/** Value trees captured as flat lists in pre-order and built into new trees later.

    Capturing allocates nothing once the lists have room: names and values are shared, as
    a ValueTree copy shares them. So a tree guarded by a lock can be captured under it and
    built after the lock is released, keeping all allocation out of the locked section.
    Trees are built in the order they were captured. */
class TreeCapture
{
public:
    /** Empties the lists, keeping their room. Call it outside any lock that guards the
        captured trees: it may release the last reference to a text. */
    void clear();

    /** Makes room for at least this many more nodes and properties. */
    void reserveMore (size_t numNodes, size_t numProperties);

    /** Number of nodes captured so far. */
    size_t getNumNodes() const noexcept
    {
        return nodes.size();
    }

    /** Number of properties captured so far. */
    size_t getNumProperties() const noexcept
    {
        return properties.size();
    }

    /** Captures tree with all its children; a stand-in for a shared program is captured
        as the program itself, unless keepStandIns was called. */
    void append (const juce::ValueTree& tree);

    /** From now on, captures stand-ins as the stand-ins they are: the trees built share the
        programs with the captured one. */
    void keepStandIns() noexcept
    {
        resolvesStandIns = false;
    }

    /** Captures the type and properties of tree, without its children. */
    void appendNodeOnly (const juce::ValueTree& tree);

    /** Builds the next captured tree and inserts it at index of parent (appended when index
        is -1; left alone when parent is invalid). */
    juce::ValueTree buildInto (juce::ValueTree& parent, int index);

    /** Sets the properties of the next captured node, one taken with appendNodeOnly, on tree. */
    void applyNextPropertiesTo (juce::ValueTree& tree);

private:
    struct Node
    {
        juce::Identifier type;
        int numProperties, numChildren;
    };

    using Property = juce::NamedValueSet::NamedValue;

    void appendNode (const juce::ValueTree& tree, int numChildren);
    void applyProperties (juce::ValueTree& tree, int numProperties);

    std::vector<Node> nodes;
    std::vector<Property> properties;
    size_t nextNode = 0, nextProperty = 0;
    bool resolvesStandIns = true;
};

}
