#include "core/state/TreeStreamBuilder.h"

#include "core/state/TreeNode.h"
#include "core/state/TreeStreamFormat.h"

#include <cstring>

namespace Halvorn
{
using namespace TreeStreamFormat;

/** The identifier of the zero-terminated name at the read position; JUCE's pool is asked
    only the first time a name occurs in the stream. The reference stays valid while the
    builder lives. */
const juce::Identifier& TreeStreamBuilder::readName()
{
    const auto* start = reinterpret_cast<const char*> (data + position);
    const std::string_view name (start, std::strlen (start));
    position += name.size() + 1;

    // A name mostly repeats the one read at the same place of the node before.
    auto& recent = recentNames[recentSlot (name)];

    if (recent.identifier != nullptr && recent.name == name)
        return *recent.identifier;

    auto known = identifiers.find (name);

    if (known == identifiers.end())
        known = identifiers.emplace (name, juce::Identifier (juce::String::fromUTF8 (start, static_cast<int> (name.size())))).first;

    recent = { name, &known->second };
    return known->second;
}

void TreeStreamBuilder::skipName()
{
    position += std::strlen (reinterpret_cast<const char*> (data + position)) + 1;
}

/** A slot for name in recentNames, from its length and its first and last bytes. */
size_t TreeStreamBuilder::recentSlot (std::string_view name) noexcept
{
    const auto first = name.empty() ? 0u : static_cast<unsigned char> (name.front());
    const auto last = name.empty() ? 0u : static_cast<unsigned char> (name.back());
    return (name.size() * 31u + first * 7u + last) % numRecentNames;
}

int TreeStreamBuilder::readCount()
{
    const auto sizeByte = data[position++];
    const auto numBytes = static_cast<int> (sizeByte & ~compressedIntSignBit);
    const auto magnitude = static_cast<int32_t> (readLittleEndian (data + position, numBytes));
    position += static_cast<size_t> (numBytes);
    return (sizeByte & compressedIntSignBit) != 0 ? -magnitude : magnitude;
}

template <typename Word>
Word TreeStreamBuilder::readWord()
{
    Word word;
    const auto bits = readLittleEndian (data + position, sizeof (Word));
    std::memcpy (&word, &bits, sizeof (Word));
    position += sizeof (Word);
    return word;
}

/** One var, decoded as juce::var::readFromStream decodes it. */
juce::var TreeStreamBuilder::readVar()
{
    const auto numBytes = static_cast<size_t> (readCount());

    if (numBytes == 0)
        return {};

    const auto end = position + numBytes;
    const auto type = data[position++];
    const auto* payload = reinterpret_cast<const char*> (data + position);
    const auto payloadBytes = numBytes - 1;

    switch (type)
    {
        case varInt:
            return readWord<int32_t>();
        case varBoolTrue:
            return true;
        case varBoolFalse:
            return false;
        case varDouble:
            return readWord<double>();
        case varInt64:
            return static_cast<juce::int64> (readWord<int64_t>());

        case varString:
            position = end;

            if (payloadBytes == 0)
                return juce::String();

            // The stored bytes as they stand, as JUCE's stream reader keeps them.
            return juce::String (juce::CharPointer_UTF8 (payload), juce::CharPointer_UTF8 (payload + payloadBytes));

        case varBinary:
            position = end;
            return juce::MemoryBlock (payload, payloadBytes);

        case varArray:
        {
            juce::Array<juce::var> elements;
            const auto count = readCount();
            elements.ensureStorageAllocated (count);

            for (int i = 0; i < count; ++i)
                elements.add (readVar());

            return juce::var (std::move (elements));
        }

        default:
            position = end;
            return {};
    }
}

juce::ValueTree TreeStreamBuilder::buildNodeWithoutChildren (int& numChildren)
{
    const auto& type = readName();
    const auto numProperties = readCount();
    auto node = numProperties <= maxPropertiesAtOnce ? buildNodeWithProperties (type, numProperties)
                                                     : juce::ValueTree (type);

    // A node with many properties, or a name given twice (where JUCE keeps the first
    // place and the last value), takes them one by one.
    if (! node.isValid())
    {
        node = juce::ValueTree (type);

        for (int i = 0; i < numProperties; ++i)
            node.setProperty (pending[i].name, std::move (pending[i].value), nullptr);
    }
    else if (numProperties > maxPropertiesAtOnce)
    {
        for (int i = 0; i < numProperties; ++i)
        {
            const auto& name = readName();
            node.setProperty (name, readVar(), nullptr);
        }
    }

    numChildren = readCount();
    return node;
}

/** Builds the node at the read position and attaches it to parent (when valid) once its
    own properties are set, before its children: neither step then walks more of the tree
    than the path up to the root. */
juce::ValueTree TreeStreamBuilder::buildNode (juce::ValueTree& parent)
{
    int numChildren = 0;
    auto node = buildNodeWithoutChildren (numChildren);

    if (parent.isValid())
        parent.appendChild (node, nullptr);

    for (int i = 0; i < numChildren; ++i)
        buildNode (node);

    return node;
}

/** Reads numProperties properties into pending; the node holding them when their names all
    differ, otherwise an invalid tree (pending then holds them still). */
juce::ValueTree TreeStreamBuilder::buildNodeWithProperties (const juce::Identifier& type, int numProperties)
{
    bool allDiffer = true;

    for (int i = 0; i < numProperties; ++i)
    {
        // Assigned only when it differs, which spares a count up and down of the name's text.
        const auto& name = readName();

        if (pending[i].name != name)
            pending[i].name = name;

        pending[i].value = readVar();

        for (int k = 0; k < i; ++k)
            allDiffer = allDiffer && pending[k].name != pending[i].name;
    }

    return allDiffer ? createTreeNode (type, pending, numProperties) : juce::ValueTree();
}

juce::ValueTree TreeStreamBuilder::buildTypeOnly()
{
    const auto start = position;
    juce::ValueTree node (readName());
    position = start;
    return node;
}

void TreeStreamBuilder::fillNode (juce::ValueTree& node)
{
    skipName();
    const auto numProperties = readCount();

    // One by one, as JUCE's reader sets them: a name given twice keeps its first place and
    // takes the last value.
    for (int i = 0; i < numProperties; ++i)
    {
        const auto& name = readName();
        node.setProperty (name, readVar(), nullptr);
    }

    const auto numChildren = readCount();

    for (int i = 0; i < numChildren; ++i)
        buildNode (node);
}

juce::ValueTree buildTreeFromCheckedStream (const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    return TreeStreamBuilder (data).buildNode();
}
}
