// Feeds bytes to both legacy converters. The first byte picks how the rest is used:
//   0x01  the rest is a tagged chunk payload, given a header with the right length and
//         checksum, so that the records themselves get fuzzed;
//   0xBB  the rest is tiled into a raw bank with its signature in place, reaching the
//         fixed-size raw bank road (unterminated names included) without 180 KB inputs;
//   else  the whole input as it stands.
// No converted program holds a parameter value or controller bound outside 0..1.
#include "StoredValueCheck.h"
#include "core/legacy/IChunk.h"
#include "core/legacy/VstChunkConverter.h"
#include "core/legacy/VstProgram.h"

#include <cstdint>
#include <vector>

namespace
{
constexpr uint8_t taggedPayloadMode = 0x01;
constexpr uint8_t rawBankMode = 0xBB;

void putWord (std::vector<uint8_t>& bytes, size_t offset, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (uint8_t) (word >> (8 * i));
}

void convertBoth (const std::vector<uint8_t>& bytes)
{
    const auto program = Halvorn::convertVstProgramChunk (bytes.data(), (int) bytes.size());
    VelmoraFuzz::abortOnValueOutOfRange (program);
    Halvorn::isEmptyProgram (program);

    const auto bank = Halvorn::convertVstBankChunk (bytes.data(), (int) bytes.size());
    VelmoraFuzz::abortOnValueOutOfRange (bank);

    for (const auto& preset : bank)
        Halvorn::isEmptyProgram (preset);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const std::vector<uint8_t> rest (data + 1, data + size);

    switch (data[0])
    {
        case taggedPayloadMode:
        {
            std::vector<uint8_t> chunk (Halvorn::IChunk::headerSize, 0);
            putWord (chunk, 4, (uint32_t) rest.size());
            auto crc = Halvorn::crc16CcittFalse (rest.data(), rest.size());
            chunk[8] = (uint8_t) crc;
            chunk[9] = (uint8_t) (crc >> 8);
            chunk.insert (chunk.end(), rest.begin(), rest.end());
            convertBoth (chunk);
            break;
        }

        case rawBankMode:
        {
            if (rest.empty())
                break;

            std::vector<uint8_t> bank (Halvorn::Vst::rawBankSize);

            for (size_t i = 0; i < bank.size(); ++i)
                bank[i] = rest[i % rest.size()];

            putWord (bank, 28, 1000);
            putWord (bank, 32, 181);
            VelmoraFuzz::abortOnValueOutOfRange (Halvorn::convertVstBankChunk (bank.data(), (int) bank.size()));
            break;
        }

        default:
            convertBoth (std::vector<uint8_t> (data, data + size));
            break;
    }

    return 0;
}
