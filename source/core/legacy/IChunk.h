#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Halvorn
{
/** Checks the 12-byte header of a legacy tagged chunk: the payload length must equal
    the size after the header and the checksum must match the payload. Reading the
    records that follow is left to the users. */
class IChunk
{
public:
    /** Size of the header in front of the records. */
    static constexpr size_t headerSize = 12;

    /** Checks the header of the bytes, which must outlive this object. */
    explicit IChunk (const std::vector<unsigned char>& data);

    /** The bytes this chunk reads. */
    const std::vector<unsigned char>& data;

    /** Where the records start: headerSize after a good header, 0 otherwise. */
    size_t position = 0;

    /** The header's first byte, or nullptr when the data is too short to hold one. */
    const unsigned char* header = nullptr;

    /** True unless the header is good. */
    bool failed = true;
};

/** CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF, unreflected, no final xor). */
uint16_t crc16CcittFalse (const unsigned char* bytes, size_t size);

/** Reads a little-endian 32-bit word; the caller guarantees four readable bytes. */
uint32_t readLittleEndian32 (const unsigned char* bytes);

/** Reads a little-endian 32-bit float; the caller guarantees four readable bytes. */
float readLittleEndianFloat (const unsigned char* bytes);

/** One record of a tagged chunk, as found in the data. */
struct TaggedRecord
{
    /** The record kinds; the four tag characters stand in file order. */
    enum class Kind
    {
        volume,     // "VOL_": no content
        name,       // "NAM_": zero-terminated program name
        parameters, // "PAR_": 181 float32 values
        controller, // "CTR_": controller number, legacy parameter, min, max
        version     // "VER_": format version
    };

    Kind kind;
    int32_t program;              /**< The program number, meaningful in banks only. */
    const unsigned char* content; /**< Bytes from record byte 12 on. */
    size_t contentSize;           /**< Content bytes, a name's terminator included. */
};

/** Smallest "VER_" version a tagged chunk may carry. */
constexpr int32_t minTaggedChunkVersion = 1001;

/** Walks the records of a chunk whose header is good, handing each to the visitor in
    order. Returns false (possibly after visiting some records) on an unknown tag, a
    version below minTaggedChunkVersion, a record running past the end of the data or
    a name without terminator; true when the records end exactly at the end. */
bool walkTaggedRecords (const IChunk& chunk, const std::function<void (const TaggedRecord&)>& visitor);

/** True when the bytes are a legacy tagged chunk: a good header and records that end
    exactly at the end of the data. */
bool isTaggedChunk (const void* data, int size);
}
