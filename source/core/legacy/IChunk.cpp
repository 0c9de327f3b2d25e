/*
 * Checks a tagged chunk and splits it into records without interpreting their content. The IChunk
 * constructor verifies length and checksum and, on success, sets the position from which
 * walkTaggedRecords steps through the records. Each record handed to the visitor points into the
 * chunk's own bytes, so those bytes must stay alive while it is used. isTaggedChunk runs the same
 * walk with a visitor that does nothing, so recognising a chunk and reading it follow the same
 * rules.
 */
#include "core/legacy/IChunk.h"

#include <cstring>

namespace Halvorn
{
namespace
{
// Header layout: bytes 4..7 the payload length, bytes 8..9 the payload's CRC.
constexpr size_t payloadLengthOffset = 4;
constexpr size_t checksumOffset = 8;

constexpr uint16_t crcPolynomial = 0x1021;
constexpr uint16_t crcStart = 0xffff;
constexpr uint16_t crcTopBit = 0x8000;

// Every record starts with its tag, 4 unread bytes and the program number.
constexpr size_t recordHeaderSize = 12;
constexpr size_t programNumberOffset = 8;

// Content sizes of the fixed-size records.
constexpr size_t parametersContentSize = 181 * 4;
constexpr size_t controllerContentSize = 16;
constexpr size_t versionContentSize = 4;

// Packs the characters lowest byte first, so a tag equals what readLittleEndian32 gives for the
// same four bytes: "VOL_" becomes 0x5F4C4F56. The unsigned char casts prevent sign extension, and
// the fifth array element is the literal's terminator.
constexpr uint32_t makeTag (const char (&text)[5])
{
    return (uint32_t) (unsigned char) text[0] | (uint32_t) (unsigned char) text[1] << 8 | (uint32_t) (unsigned char) text[2] << 16 | (uint32_t) (unsigned char) text[3] << 24;
}

constexpr uint32_t volumeTag = makeTag ("VOL_");
constexpr uint32_t nameTag = makeTag ("NAM_");
constexpr uint32_t parametersTag = makeTag ("PAR_");
constexpr uint32_t controllerTag = makeTag ("CTR_");
constexpr uint32_t versionTag = makeTag ("VER_");
}

uint16_t crc16CcittFalse (const unsigned char* bytes, size_t size)
{
    uint16_t crc = crcStart;

    for (size_t i = 0; i < size; ++i)
    {
        // The CRC is unreflected, so each byte enters at the top and its highest bit is processed
        // first.
        crc ^= (uint16_t) (bytes[i] << 8);

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & crcTopBit) != 0 ? (uint16_t) ((crc << 1) ^ crcPolynomial) : (uint16_t) (crc << 1);
    }

    return crc;
}

uint32_t readLittleEndian32 (const unsigned char* bytes)
{
    return (uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16 | (uint32_t) bytes[3] << 24;
}

float readLittleEndianFloat (const unsigned char* bytes)
{
    auto word = readLittleEndian32 (bytes);
    float value;
    // Copies the bit pattern unchanged; a cast would convert the integer's numeric value instead.
    std::memcpy (&value, &word, sizeof (value));
    return value;
}

IChunk::IChunk (const std::vector<unsigned char>& bytes)
    : data (bytes)
{
    // Must precede the subtraction below, which would wrap around for fewer than 12 bytes.
    if (data.size() < headerSize)
        return;

    header = data.data();
    auto payloadSize = data.size() - headerSize;

    if (readLittleEndian32 (header + payloadLengthOffset) != payloadSize)
        return;

    auto storedCrc = (uint16_t) (header[checksumOffset] | header[checksumOffset + 1] << 8);

    if (storedCrc != crc16CcittFalse (data.data() + headerSize, payloadSize))
        return;

    position = headerSize;
    failed = false;
}

bool walkTaggedRecords (const IChunk& chunk, const std::function<void (const TaggedRecord&)>& visitor)
{
    if (chunk.failed)
        return false;

    const auto* bytes = chunk.data.data();
    const auto size = chunk.data.size();
    auto position = chunk.position;

    while (position < size)
    {
        // Subtracting from size cannot wrap because position is below it here. A tail of 1 to 11
        // bytes fails the walk.
        if (size - position < recordHeaderSize)
            return false;

        const auto* record = bytes + position;
        const auto* content = record + recordHeaderSize;
        const auto available = size - position - recordHeaderSize;

        TaggedRecord found{ TaggedRecord::Kind::volume, (int32_t) readLittleEndian32 (record + programNumberOffset), content, 0 };

        switch (readLittleEndian32 (record))
        {
            case volumeTag:
                found.kind = TaggedRecord::Kind::volume;
                break;

            case nameTag:
            {
                // The search stops at the end of the data, so an unterminated name is never read
                // past it.
                auto* terminator = static_cast<const unsigned char*> (std::memchr (content, 0, available));

                if (terminator == nullptr)
                    return false;

                found.kind = TaggedRecord::Kind::name;
                found.contentSize = (size_t) (terminator - content) + 1;
                break;
            }

            case parametersTag:
                found.kind = TaggedRecord::Kind::parameters;
                found.contentSize = parametersContentSize;
                break;

            case controllerTag:
                found.kind = TaggedRecord::Kind::controller;
                found.contentSize = controllerContentSize;
                break;

            case versionTag:
                found.kind = TaggedRecord::Kind::version;
                found.contentSize = versionContentSize;
                break;

            default:
                return false;
        }

        // Checked before the version is read and before the visitor runs, so both can rely on
        // contentSize readable bytes.
        if (found.contentSize > available)
            return false;

        if (found.kind == TaggedRecord::Kind::version && (int32_t) readLittleEndian32 (content) < minTaggedChunkVersion)
            return false;

        visitor (found);
        position += recordHeaderSize + found.contentSize;
    }

    return true;
}

bool isTaggedChunk (const void* data, int size)
{
    // The comparison is signed, so a negative size is rejected before the casts below could turn
    // it into a huge one.
    if (data == nullptr || size < (int) IChunk::headerSize)
        return false;

    const auto* bytes = static_cast<const unsigned char*> (data);

    // Most data a host hands over is a tree: its length field settles that before any copy.
    if (readLittleEndian32 (bytes + payloadLengthOffset) != (uint32_t) size - IChunk::headerSize)
        return false;

    // IChunk keeps only a reference, so the copy needs a name and must outlive the walk.
    std::vector<unsigned char> copy (bytes, bytes + size);
    return walkTaggedRecords (IChunk (copy), [] (const TaggedRecord&) {});
}
}
