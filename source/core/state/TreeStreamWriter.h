#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace Halvorn
{
/** Writes value trees into one memory block in JUCE's binary tree form, byte for byte what
    juce::ValueTree::writeToStream writes. Names and the usual property values (numbers,
    booleans, texts) are copied straight into the block, which grows by doubling; other
    values are written by JUCE itself.

    Besides whole trees it writes a node's head (type, properties and child count) alone,
    so that a caller may put the children together from pieces written elsewhere. */
class TreeStreamWriter
{
public:
    /** Writes into destination, replacing what it held; it is trimmed to the bytes written
        when the writer goes or finish is called. */
    explicit TreeStreamWriter (juce::MemoryBlock& destination);
    ~TreeStreamWriter();

    /** Writes tree with all its children; a stand-in for a shared program is written as
        the program itself. */
    void writeTree (const juce::ValueTree& tree);

    /** Writes the type and properties of node and numChildren as its child count; that
        many children must follow. */
    void writeNodeHead (const juce::ValueTree& node, int numChildren);

    /** Copies bytes written before (a node, or a run of them) as they stand. */
    void writeBytes (const void* bytes, size_t numBytes);

    /** Number of bytes written so far. */
    size_t getNumBytesWritten() const noexcept
    {
        return used;
    }

    /** The bytes written so far; valid until the next write. */
    const char* getData() const noexcept
    {
        return static_cast<const char*> (block.getData());
    }

    /** Trims the block to the bytes written. */
    void finish();

private:
    char* reserve (size_t numBytes);
    void writeByte (uint8_t byte);
    void writeText (const juce::String& text);
    void writeName (const juce::Identifier& name);
    void writeCount (int value);
    void writeVar (const juce::var& value);

    template <typename Word>
    void writeWord (Word word);

    juce::MemoryBlock& block;
    size_t used = 0;

    JUCE_DECLARE_NON_COPYABLE (TreeStreamWriter)
};

/** Writes tree into destination in JUCE's binary tree form, replacing what it held. */
void writeTreeToBlock (const juce::ValueTree& tree, juce::MemoryBlock& destination);
}
