// Byte builders for the legacy chunks the tests feed in: raw program records and
// tagged chunks, written field by field as the old plug-in wrote them.

#pragma once

#include "core/legacy/IChunk.h"
#include "core/legacy/VstProgram.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VelmoraTest
{
using Bytes = std::vector<unsigned char>;

inline void putWord (Bytes& bytes, size_t offset, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (unsigned char) (word >> (8 * i));
}

inline void appendWord (Bytes& bytes, uint32_t word)
{
    bytes.resize (bytes.size() + 4);
    putWord (bytes, bytes.size() - 4, word);
}

inline uint32_t floatBits (float value)
{
    uint32_t word;
    std::memcpy (&word, &value, 4);
    return word;
}

/** A raw program record: the name (at most 28 bytes), the format words 1000 and 181, and
    valueOf (i) as the i-th of the 181 stored values. */
template <typename ValueOf>
Bytes rawProgramRecord (const std::string& name, ValueOf valueOf)
{
    Bytes record (Halvorn::Vst::rawProgramRecordSize, 0);
    std::memcpy (record.data(), name.data(), std::min<size_t> (name.size(), 28));
    putWord (record, 28, 1000);
    putWord (record, 32, 181);

    for (int i = 0; i < 181; ++i)
        putWord (record, 1060 + 4 * (size_t) i, floatBits (valueOf (i)));

    return record;
}

/** Builds the payload of a tagged chunk record by record, then the chunk around it. */
struct TaggedChunkBuilder
{
    Bytes payload;

    TaggedChunkBuilder& record (const char* tag, int program)
    {
        payload.insert (payload.end(), tag, tag + 4);
        appendWord (payload, 0);
        appendWord (payload, (uint32_t) program);
        return *this;
    }

    TaggedChunkBuilder& name (int program, const std::string& text)
    {
        record ("NAM_", program);
        payload.insert (payload.end(), text.begin(), text.end());
        payload.push_back (0);
        return *this;
    }

    TaggedChunkBuilder& values (int program, float value)
    {
        record ("PAR_", program);

        for (int i = 0; i < 181; ++i)
            appendWord (payload, floatBits (value));

        return *this;
    }

    TaggedChunkBuilder& control (int program, int controller, int parameter, float min, float max)
    {
        record ("CTR_", program);
        appendWord (payload, (uint32_t) controller);
        appendWord (payload, (uint32_t) parameter);
        appendWord (payload, floatBits (min));
        appendWord (payload, floatBits (max));
        return *this;
    }

    TaggedChunkBuilder& version (int program, int number)
    {
        record ("VER_", program);
        appendWord (payload, (uint32_t) number);
        return *this;
    }

    /** The header (payload size and CRC, the CRC spoilt when asked) and the payload. */
    Bytes build (bool breakChecksum = false) const
    {
        Bytes chunk (Halvorn::IChunk::headerSize, 0);
        putWord (chunk, 4, (uint32_t) payload.size());
        const auto crc = (uint16_t) (Halvorn::crc16CcittFalse (payload.data(), payload.size()) ^ (breakChecksum ? 1 : 0));
        chunk[8] = (unsigned char) crc;
        chunk[9] = (unsigned char) (crc >> 8);
        chunk.insert (chunk.end(), payload.begin(), payload.end());
        return chunk;
    }
};
} // namespace VelmoraTest
