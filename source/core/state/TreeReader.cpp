#include "core/state/TreeReader.h"

#include "core/state/StoredValues.h"
#include "core/state/TreeStreamBuilder.h"
#include "core/state/TreeStreamFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Halvorn
{
namespace
{
using namespace TreeStreamFormat;

// Smallest encodings, used to refuse counts that cannot fit the bytes left:
// a node is a one-character name, its terminator and two zero counts; a property is
// a one-character name, its terminator and an empty var; a var is at least its length.
constexpr size_t minNodeBytes = 4;
constexpr size_t minPropertyBytes = 3;
constexpr size_t minVarBytes = 1;

// Unicode limits for names: the last code point and the UTF-16 surrogate range,
// which UTF-8 must not encode.
constexpr uint32_t lastCodePoint = 0x10ffff;
constexpr uint32_t firstSurrogate = 0xd800;
constexpr uint32_t lastSurrogate = 0xdfff;

/** True when the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
    beyond U+10FFFF. JUCE writes nothing else, and its own check lets overlong forms
    through, which it then decodes into different text. */
bool isStrictUtf8 (const uint8_t* bytes, size_t length)
{
    size_t i = 0;

    while (i < length)
    {
        auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        uint32_t codePoint = 0;
        uint32_t smallest = 0;

        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
        {
            return false;
        }

        if (length - i <= extra)
            return false;

        for (size_t k = 1; k <= extra; ++k)
        {
            auto continuation = bytes[i + k];

            if ((continuation & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (continuation & 0x3fu);
        }

        if (codePoint < smallest || codePoint > lastCodePoint || (codePoint >= firstSurrogate && codePoint <= lastSurrogate))
            return false;

        i += extra + 1;
    }

    return true;
}

/** The distinct names of one stream, kept sorted as pointers into it in a fixed array,
    so that counting them allocates nothing and no crafted set of names can make a
    lookup slower than a binary search. */
class DistinctNames
{
public:
    /** Notes a name; false when it is a new one beyond maxDistinctTreeNames. */
    bool note (const uint8_t* name, size_t length)
    {
        const Entry candidate{ name, length };
        auto* end = entries + count;
        auto* place = std::lower_bound (entries, end, candidate, isBefore);

        if (place != end && ! isBefore (candidate, *place))
            return true;

        if (count == maxDistinctTreeNames)
            return false;

        std::move_backward (place, end, end + 1);
        *place = candidate;
        ++count;
        return true;
    }

private:
    struct Entry
    {
        const uint8_t* name;
        size_t length;
    };

    static bool isBefore (const Entry& a, const Entry& b)
    {
        const auto order = std::memcmp (a.name, b.name, std::min (a.length, b.length));
        return order != 0 ? order < 0 : a.length < b.length;
    }

    Entry entries[maxDistinctTreeNames];
    int count = 0;
};

/** The names met last, in slots chosen by their length and end bytes, so that the few
    names a tree repeats on every node are recognised with one comparison. Every name held
    here has passed the checks already. */
class RecentNames
{
public:
    bool holds (const uint8_t* name, size_t length) const
    {
        const auto& slot = slots[slotOf (name, length)];
        return slot.length == length && std::memcmp (slot.name, name, length) == 0;
    }

    void remember (const uint8_t* name, size_t length)
    {
        slots[slotOf (name, length)] = { name, length };
    }

private:
    static constexpr size_t numSlots = 32;

    static size_t slotOf (const uint8_t* name, size_t length)
    {
        return (length * 7 + name[0] * 3u + name[length - 1]) % numSlots;
    }

    struct Slot
    {
        const uint8_t* name = nullptr;
        size_t length = 0;
    };

    Slot slots[numSlots];
};

/** Walks a tree stream the way JUCE's readers would, without building anything. */
class TreeStreamWalker
{
public:
    TreeStreamWalker (const uint8_t* bytes, size_t numBytes, TreeStreamProgress* progressToTell)
        : data (bytes)
        , size (numBytes)
        , progress (progressToTell)
    {
    }

    bool walkWholeStream()
    {
        return walkNode (1) && position == size;
    }

private:
    size_t remaining() const
    {
        return size - position;
    }

    bool readName()
    {
        auto* start = data + position;
        auto* terminator = static_cast<const uint8_t*> (std::memchr (start, 0, remaining()));

        if (terminator == nullptr || terminator == start)
            return false;

        auto length = static_cast<size_t> (terminator - start);

        if (! recentNames.holds (start, length))
        {
            if (! isStrictUtf8 (start, length) || ! names.note (start, length))
                return false;

            recentNames.remember (start, length);
        }

        position += length + 1;
        return true;
    }

    bool readCount (int64_t& count)
    {
        if (remaining() < 1)
            return false;

        auto sizeByte = data[position++];
        auto numBytes = static_cast<int> (sizeByte & ~compressedIntSignBit);

        if (numBytes > maxCompressedIntBytes || remaining() < static_cast<size_t> (numBytes))
            return false;

        auto magnitude = static_cast<uint32_t> (readLittleEndian (data + position, numBytes));
        position += static_cast<size_t> (numBytes);

        // JUCE reads the magnitude as a signed int before applying the sign.
        auto asRead = static_cast<int64_t> (static_cast<int32_t> (magnitude));
        count = (sizeByte & compressedIntSignBit) != 0 ? -asRead : asRead;
        return count >= 0;
    }

    bool skip (int64_t numBytes)
    {
        if (numBytes < 0 || static_cast<uint64_t> (numBytes) > remaining())
            return false;

        position += static_cast<size_t> (numBytes);
        return true;
    }

    bool walkVar (int depth)
    {
        int64_t numBytes = 0;

        if (! readCount (numBytes) || static_cast<uint64_t> (numBytes) > remaining())
            return false;

        if (numBytes == 0)
            return true;

        auto end = position + static_cast<size_t> (numBytes);
        auto type = data[position++];

        switch (type)
        {
            case varBoolTrue:
            case varBoolFalse:
                return numBytes == boolVarBytes;

            case varInt:
                return numBytes == intVarBytes && skip (numBytes - 1);

            case varInt64:
            case varDouble:
                return numBytes == wideVarBytes && skip (numBytes - 1);

            case varArray:
                return walkArray (depth, end);

            case varString:
            case varBinary:
            default:
                // JUCE copies or skips exactly the declared length.
                return skip (numBytes - 1);
        }
    }

    bool walkArray (int depth, size_t end)
    {
        if (depth >= maxStoredTreeDepth)
            return false;

        int64_t count = 0;

        if (! readCount (count) || position > end || static_cast<uint64_t> (count) > (end - position) / minVarBytes)
            return false;

        for (int64_t i = 0; i < count; ++i)
            if (! walkVar (depth + 1) || position > end)
                return false;

        return position == end;
    }

    bool walkNode (int depth)
    {
        // The root is depth 1.
        const auto start = position;

        if (depth > maxStoredTreeDepth || ! readName())
            return false;

        int64_t numProperties = 0;

        if (! readCount (numProperties) || numProperties > maxPropertiesPerStoredNode || static_cast<uint64_t> (numProperties) > remaining() / minPropertyBytes)
            return false;

        for (int64_t i = 0; i < numProperties; ++i)
            if (! readName() || ! walkVar (depth))
                return false;

        int64_t numChildren = 0;

        if (! readCount (numChildren) || static_cast<uint64_t> (numChildren) > remaining() / minNodeBytes)
            return false;

        if (progress != nullptr && depth <= 2)
            progress->headerChecked (depth - 1, start);

        for (int64_t i = 0; i < numChildren; ++i)
            if (! walkNode (depth + 1))
                return false;

        if (progress != nullptr && depth == 3)
            progress->grandchildChecked (start, position);

        return true;
    }

    const uint8_t* data;
    size_t size;
    size_t position = 0;
    DistinctNames names;
    RecentNames recentNames;
    TreeStreamProgress* progress;
};
}

bool isWellFormedTreeStream (const void* data, size_t size, TreeStreamProgress* progress)
{
    if (data == nullptr || size == 0)
        return false;

    return TreeStreamWalker (static_cast<const uint8_t*> (data), size, progress).walkWholeStream();
}

juce::ValueTree readTreeChecked (const void* data, size_t size)
{
    if (! isWellFormedTreeStream (data, size))
        return {};

    auto tree = buildTreeFromCheckedStream (static_cast<const uint8_t*> (data), size);
    clampStoredValues (tree);
    return tree;
}

juce::ValueTree readTreeFileChecked (const juce::File& file, const juce::Identifier& rootType)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    auto length = stream.getTotalLength();

    if (length <= 0 || length > maxStoredTreeFileBytes)
        return {};

    // The root type name comes first: a file of another kind is refused before the
    // rest of it is loaded.
    const auto& expected = rootType.toString();
    auto expectedBytes = static_cast<size_t> (expected.getNumBytesAsUTF8()) + 1;

    if (static_cast<juce::int64> (expectedBytes) > length)
        return {};

    juce::MemoryBlock block (static_cast<size_t> (length));

    if (stream.read (block.getData(), static_cast<int> (expectedBytes)) != static_cast<int> (expectedBytes) || std::memcmp (block.getData(), expected.toRawUTF8(), expectedBytes) != 0)
        return {};

    auto rest = static_cast<size_t> (length) - expectedBytes;

    if (rest > 0 && stream.read (static_cast<char*> (block.getData()) + expectedBytes, static_cast<int> (rest)) != static_cast<int> (rest))
        return {};

    return readTreeChecked (block.getData(), block.getSize());
}
}
