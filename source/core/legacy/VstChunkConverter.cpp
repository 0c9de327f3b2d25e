#include "core/legacy/VstChunkConverter.h"

#include "core/legacy/IChunk.h"
#include "core/parameters/ParameterTable.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"
#include "core/legacy/VstProgram.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Halvorn
{
namespace
{
// Properties of the older state tree that kept several banks.
const juce::Identifier banksId{ "banks" };
const juce::Identifier currentBankIndexId{ "currentBankIndex" };

// A program whose values stray from Init by at most this much in total holds nothing
// worth importing.
constexpr float emptyProgramTolerance = 1.0f;

// Content layout of a "CTR_" record: controller, legacy parameter, min, max.
constexpr size_t controllerNumberOffset = 0;
constexpr size_t controllerParameterOffset = 4;
constexpr size_t controllerMinOffset = 8;
constexpr size_t controllerMaxOffset = 12;

/** Applies one tagged record to a program. */
void applyRecord (const TaggedRecord& record, Vst::Program& program)
{
    switch (record.kind)
    {
        case TaggedRecord::Kind::volume:
            break;

        case TaggedRecord::Kind::name:
            program.name.assign (reinterpret_cast<const char*> (record.content), record.contentSize - 1);
            break;

        case TaggedRecord::Kind::parameters:
            for (int i = 0; i < Vst::numLegacyParameters; ++i)
                program.values[(size_t) i] = readLittleEndianFloat (record.content + 4 * (size_t) i);
            break;

        case TaggedRecord::Kind::controller:
            // assign() skips controllers outside 0..129 and parameters outside 0..180.
            program.assign ((int32_t) readLittleEndian32 (record.content + controllerNumberOffset),
                            (int32_t) readLittleEndian32 (record.content + controllerParameterOffset),
                            readLittleEndianFloat (record.content + controllerMinOffset),
                            readLittleEndianFloat (record.content + controllerMaxOffset));
            break;

        case TaggedRecord::Kind::version:
            program.version = (int32_t) readLittleEndian32 (record.content);
            break;
    }
}

std::vector<unsigned char> copyBytes (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    return std::vector<unsigned char> (bytes, bytes + size);
}

bool isRaw (const std::vector<unsigned char>& bytes, size_t expectedSize)
{
    return bytes.size() == expectedSize && Vst::hasRawRecordSignature (bytes.data());
}
}

juce::ValueTree convertVstProgramChunk (const void* data, int size)
{
    auto bytes = copyBytes (data, size);

    if (isRaw (bytes, Vst::rawProgramRecordSize))
    {
        Vst::Program program;
        Vst::translateOldProgram (bytes.data(), bytes.size(), program);
        return Vst::programToValueTree (program);
    }

    IChunk chunk (bytes);
    Vst::Program program;

    if (walkTaggedRecords (chunk, [&program] (const TaggedRecord& record)
                           { applyRecord (record, program); }))
        return Vst::programToValueTree (program);

    return readTreeChecked (bytes.data(), bytes.size());
}

juce::ValueTree convertVstBankChunk (const void* data, int size)
{
    auto bytes = copyBytes (data, size);
    std::vector<Vst::Program> programs ((size_t) Vst::numLegacyBankPrograms);

    if (isRaw (bytes, Vst::rawBankSize))
    {
        for (size_t k = 0; k < programs.size(); ++k)
        {
            auto offset = Vst::rawProgramRecordSize * k;
            Vst::translateOldProgram (bytes.data() + offset, bytes.size() - offset, programs[k]);
        }

        return Vst::bankToValueTree (programs);
    }

    IChunk chunk (bytes);

    auto tagged = walkTaggedRecords (chunk, [&programs] (const TaggedRecord& record)
                                     {
                                         if (record.program >= 0 && record.program < Vst::numLegacyBankPrograms)
                                             applyRecord (record, programs[(size_t) record.program]); });

    if (tagged)
        return Vst::bankToValueTree (programs);

    auto tree = readTreeChecked (bytes.data(), bytes.size());

    if (PluginState::isValidStateTree (tree))
    {
        // An older state kept several banks; its current one is the bank to import.
        // The index is read as a double first: a hostile huge number must not reach an
        // int conversion.
        auto banks = tree.getChildWithName (banksId);
        auto index = static_cast<double> (tree.getProperty (currentBankIndexId));

        if (! (index >= 0.0 && index < (double) banks.getNumChildren()))
            return {};

        // The older state's own validation never looked inside its banks: what is taken
        // from there must still be a bank before anyone loads it.
        auto bank = banks.getChild ((int) index);

        if (! PluginState::isValidBankTree (bank))
            return {};

        // A copy, so that the bank can be put into another tree.
        return bank.createCopy();
    }

    if (PluginState::isValidBankTree (tree))
        return tree;

    return {};
}

bool isEmptyProgram (juce::ValueTree preset)
{
    auto parameters = preset.getChildWithName (StateTreeIds::parameters);
    float distance = 0.0f;

    // Positions 0..120 against Init, 121 (the instance parameter's place) against 0.
    for (int i = 0; i < kNumParameters; ++i)
    {
        auto stored = static_cast<double> (parameters.getChild (i).getProperty (StateTreeIds::value));

        // Out-of-range doubles become infinities rather than an undefined conversion.
        auto value = std::abs (stored) > std::numeric_limits<float>::max() ? (float) std::copysign (std::numeric_limits<float>::infinity(), stored)
                                                                           : (float) stored;
        auto initValue = i < kNumProgramParameters ? VelmoraParameterInitValue[i] : 0.0f;

        if (value != initValue)
            distance += std::abs (value - initValue);
    }

    return ! (distance > emptyProgramTolerance);
}
}
