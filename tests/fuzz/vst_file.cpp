// Feeds bytes to the readers of legacy program (.fxp) and bank (.fxb) files, as the
// whole file content. The first byte picks how the rest is used:
//   0xFB  the rest is the chunk of a bank container with a consistent header;
//   0xF9  the rest is the chunk of a program container with a consistent header;
//   else  the whole input is read as a program file and as a bank file,
// so that both the header checks and the converters behind them get fuzzed. No program
// read holds a parameter value or controller bound outside 0..1.
#include "StoredValueCheck.h"
#include "browser/files/PresetFileReader.h"

#include <cstdint>
#include <vector>

namespace
{
constexpr uint8_t bankChunkMode = 0xFB;
constexpr uint8_t programChunkMode = 0xF9;

void putBigEndian (std::vector<uint8_t>& bytes, size_t offset, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = (uint8_t) (word >> (24 - 8 * i));
}

std::vector<uint8_t> wrap (bool bank, const uint8_t* chunk, size_t size)
{
    using namespace Halvorn::VstFileLayout;
    auto headerBytes = bank ? bankHeaderBytes : programHeaderBytes;
    std::vector<uint8_t> file (headerBytes, 0);
    putBigEndian (file, magicOffset, 0x43636e4b);                    // "CcnK"
    putBigEndian (file, kindOffset, bank ? 0x46424368 : 0x46504368); // "FBCh" / "FPCh"
    putBigEndian (file, bank ? bankChunkSizeOffset : programChunkSizeOffset, (uint32_t) size);
    file.insert (file.end(), chunk, chunk + size);
    return file;
}

void readAsBank (const std::vector<uint8_t>& bytes)
{
    auto bank = Halvorn::readVstBankFile (bytes.data(), bytes.size());
    VelmoraFuzz::abortOnValueOutOfRange (bank);
    Halvorn::selectPrograms (bank, Halvorn::findDesignedPrograms (bank));
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    switch (data[0])
    {
        case bankChunkMode:
            readAsBank (wrap (true, data + 1, size - 1));
            break;

        case programChunkMode:
        {
            auto file = wrap (false, data + 1, size - 1);
            VelmoraFuzz::abortOnValueOutOfRange (Halvorn::readVstProgramFile (file.data(), file.size()));
            break;
        }

        default:
        {
            const std::vector<uint8_t> bytes (data, data + size);
            VelmoraFuzz::abortOnValueOutOfRange (Halvorn::readVstProgramFile (bytes.data(), bytes.size()));
            readAsBank (bytes);
            break;
        }
    }

    return 0;
}
