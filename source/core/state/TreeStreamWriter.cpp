/*
 * Writes a value tree in JUCE's binary stream form straight into a memory block. Nodes go depth
 * first, each with its name, properties and child count ahead of its children, and the writer's
 * bytes all pass through one reserve step that grows the block ahead of need. The block's size is
 * therefore right only once finish has cut it to the used length, which the destructor also does.
 */
#include "core/state/TreeStreamWriter.h"

#include "core/state/SharedPrograms.h"
#include "core/state/TreeStreamFormat.h"

#include <algorithm>
#include <cstring>

namespace Halvorn
{
using namespace TreeStreamFormat;

namespace
{
// Room the first time: a bank of programs comes to about five kilobytes per program.
constexpr size_t initialBytes = 64 * 1024;
}

TreeStreamWriter::TreeStreamWriter (juce::MemoryBlock& destination)
    : block (destination)
{
    block.ensureSize (initialBytes);
}

TreeStreamWriter::~TreeStreamWriter()
{
    finish();
}

void TreeStreamWriter::finish()
{
    block.setSize (used);
}

void TreeStreamWriter::writeTree (const juce::ValueTree& node)
{
    // Head and children both come from what contentOf returns, so the count written matches the
    // nodes that follow.
    const auto tree = SharedPrograms::contentOf (node);
    writeNodeHead (tree, tree.getNumChildren());

    for (const auto& child : tree)
        writeTree (child);
}

// numChildren is written as given, so a caller must follow the head with exactly that many nodes.
void TreeStreamWriter::writeNodeHead (const juce::ValueTree& node, int numChildren)
{
    writeName (node.getType());
    const auto numProperties = node.getNumProperties();
    writeCount (numProperties);

    for (int i = 0; i < numProperties; ++i)
    {
        const auto name = node.getPropertyName (i);
        writeName (name);
        writeVar (node.getProperty (name));
    }

    writeCount (numChildren);
}

// The pointer holds only until the next reserve, as growing may move the block. Doubling keeps
// such moves few: a full 64 KiB block asked for 10 more bytes grows to 128 KiB.
char* TreeStreamWriter::reserve (size_t numBytes)
{
    if (used + numBytes > block.getSize())
        block.ensureSize (std::max (2 * block.getSize(), used + numBytes));

    auto* start = static_cast<char*> (block.getData()) + used;
    used += numBytes;
    return start;
}

void TreeStreamWriter::writeBytes (const void* bytes, size_t numBytes)
{
    if (numBytes > 0)
        std::memcpy (reserve (numBytes), bytes, numBytes);
}

void TreeStreamWriter::writeByte (uint8_t byte)
{
    *reserve (1) = static_cast<char> (byte);
}

void TreeStreamWriter::writeText (const juce::String& text)
{
    // The text up to its first zero byte, and a terminator.
    writeBytes (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
}

void TreeStreamWriter::writeName (const juce::Identifier& name)
{
    writeText (name.toString());
}

void TreeStreamWriter::writeCount (int value)
{
    // Negated as unsigned, because -value would overflow for the lowest int.
    auto magnitude = value < 0 ? 0u - static_cast<uint32_t> (value) : static_cast<uint32_t> (value);
    uint8_t bytes[1 + maxCompressedIntBytes];
    int numBytes = 0;

    // Only the bytes needed are stored, lowest first: 300 becomes 02 2c 01, -1 becomes 81 01, and
    // 0 is the single byte 00.
    while (magnitude > 0)
    {
        bytes[++numBytes] = static_cast<uint8_t> (magnitude);
        magnitude >>= 8;
    }

    bytes[0] = static_cast<uint8_t> (numBytes | (value < 0 ? compressedIntSignBit : 0));
    writeBytes (bytes, static_cast<size_t> (numBytes) + 1);
}

template <typename Word>
void TreeStreamWriter::writeWord (Word word)
{
    uint8_t bytes[sizeof (Word)];
    uint64_t bits = 0;
    std::memcpy (&bits, &word, sizeof (Word));

    for (size_t i = 0; i < sizeof (Word); ++i)
        bytes[i] = static_cast<uint8_t> (bits >> (8 * i));

    writeBytes (bytes, sizeof (Word));
}

void TreeStreamWriter::writeVar (const juce::var& value)
{
    if (value.isVoid())
    {
        writeCount (0);
    }
    else if (value.isDouble())
    {
        writeCount (wideVarBytes);
        writeByte (varDouble);
        writeWord (static_cast<double> (value));
    }
    else if (value.isInt())
    {
        writeCount (intVarBytes);
        writeByte (varInt);
        writeWord (static_cast<int32_t> (static_cast<int> (value)));
    }
    else if (value.isString())
    {
        const auto& text = value.toString();
        // The two extra bytes are the type byte and the terminator: "abc" is written as 01 05,
        // then 05, then 61 62 63 00.
        writeCount (text.getNumBytesAsUTF8() + 2);
        writeByte (varString);
        writeText (text);
    }
    else if (value.isBool())
    {
        writeCount (boolVarBytes);
        // The type byte is itself the value, so no payload follows.
        writeByte (static_cast<bool> (value) ? varBoolTrue : varBoolFalse);
    }
    else if (value.isInt64())
    {
        writeCount (wideVarBytes);
        writeByte (varInt64);
        writeWord (static_cast<int64_t> (static_cast<juce::int64> (value)));
    }
    else
    {
        // Arrays, binary data and the rest, rare in stored trees: JUCE's own form.
        juce::MemoryOutputStream out;
        // JUCE writes the length and type byte itself, so neither is put in front.
        value.writeToStream (out);
        writeBytes (out.getData(), out.getDataSize());
    }
}

void writeTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    if (! tree.isValid())
    {
        // JUCE writes an invalid tree as a node without name, properties or children.
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        destination.replaceAll (out.getData(), out.getDataSize());
        return;
    }

    // The temporary writer dies at the end of this statement, which trims destination before the
    // caller sees it.
    TreeStreamWriter (destination).writeTree (tree);
}
}
