#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace Halvorn
{
/** Builds the value tree of a stream that isWellFormedTreeStream has accepted, in one
    pass and with the very result juce::ValueTree::readFromData gives for it: the same
    types, property order, values (duplicate property names overwrite, as there) and
    children. Each distinct name is turned into an identifier once, rather than once per
    occurrence, and no stream object stands between the bytes and the tree. Only for
    checked bytes: it trusts every count and length. */
juce::ValueTree buildTreeFromCheckedStream (const uint8_t* data, size_t size);

/** Reads nodes of a checked stream from a read position and builds them. Only for bytes
    isWellFormedTreeStream has accepted: it trusts every count and length. One builder
    serves one thread. */
class TreeStreamBuilder
{
public:
    /** Reads bytes from position start, which must be where a node begins. */
    explicit TreeStreamBuilder (const uint8_t* bytes, size_t start = 0)
        : data (bytes)
        , position (start)
    {
    }

    /** Builds the node at the read position with all its children. */
    juce::ValueTree buildNode()
    {
        juce::ValueTree noParent;
        return buildNode (noParent);
    }

    /** Builds the node at the read position without its children, whose count it reads
        into numChildren; the read position is then at the first child. */
    juce::ValueTree buildNodeWithoutChildren (int& numChildren);

    /** A node of the type of the node at the read position, without its properties and
        children; the read position stays. fillNode completes it. */
    juce::ValueTree buildTypeOnly();

    /** Gives node, made by buildTypeOnly from the node at the read position, that node's
        properties and children. */
    void fillNode (juce::ValueTree& node);

    size_t getPosition() const noexcept
    {
        return position;
    }

    void setPosition (size_t newPosition) noexcept
    {
        position = newPosition;
    }

private:
    const juce::Identifier& readName();
    void skipName();
    static size_t recentSlot (std::string_view name) noexcept;
    int readCount();
    template <typename Word>
    Word readWord();
    juce::var readVar();
    juce::ValueTree buildNode (juce::ValueTree& parent);
    juce::ValueTree buildNodeWithProperties (const juce::Identifier& type, int numProperties);

    // Most properties read ahead and handed to a node at once; a program has six.
    static constexpr int maxPropertiesAtOnce = 8;

    // Slots of the cache of names met lately; the plug-in's trees use about twenty names.
    static constexpr size_t numRecentNames = 64;

    struct RecentName
    {
        std::string_view name;
        const juce::Identifier* identifier = nullptr;
    };

    const uint8_t* data;
    size_t position = 0;
    juce::NamedValueSet::NamedValue pending[maxPropertiesAtOnce];
    std::unordered_map<std::string_view, juce::Identifier> identifiers;
    RecentName recentNames[numRecentNames];

    JUCE_DECLARE_NON_COPYABLE (TreeStreamBuilder)
};
}
