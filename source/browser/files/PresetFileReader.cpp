/*
 * Turns a preset file into a checked state tree. readPresetFile() picks the road from the
 * extension, limits the size, loads the bytes and hands them to the reader for that format. Own
 * files must start with the expected root type and are then parsed; VST files have their chunk
 * located behind a fixed header and converted. Both kinds end in the same loadability checks, and
 * failure at any stage shows as an invalid tree. For legacy banks the designed programs are listed
 * too, so that a caller can offer to load only those.
 */
#include "browser/files/PresetFileReader.h"

#include "core/legacy/VstChunkConverter.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <cmath>
#include <cstring>

namespace Halvorn
{
namespace
{
// Controller sources: 0..127 the controller numbers, 128 pitch wheel, 129 polyphonic
// aftertouch, 130 channel pressure.
constexpr int highestControllerSource = 130;

// Each byte is widened before shifting, because a byte of 0x80 or more shifted by 24 would not fit
// a signed int. The bytes 0, 0, 1, 2 give 258.
uint32_t readBigEndianWord (const unsigned char* bytes)
{
    return (uint32_t (bytes[0]) << 24) | (uint32_t (bytes[1]) << 16) | (uint32_t (bytes[2]) << 8) | uint32_t (bytes[3]);
}

// The array of 5 takes exactly four characters and the closing zero, so a literal of another
// length does not compile. "CcnK" becomes 0x43636E4B, comparable with readBigEndianWord().
constexpr uint32_t fourCharacters (const char (&text)[5])
{
    return (uint32_t (uint8_t (text[0])) << 24) | (uint32_t (uint8_t (text[1])) << 16) | (uint32_t (uint8_t (text[2])) << 8) | uint32_t (uint8_t (text[3]));
}

bool isWholeNumberIn (const juce::var& value, int lowest, int highest)
{
    // Only numeric types pass: a missing property, a bool or the text "5" is refused, although a
    // var would convert them to a number.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return false;

    auto number = static_cast<double> (value);
    // 64 and 64.0 pass, 64.5 does not. NaN fails the range comparisons and is refused as well.
    return number >= lowest && number <= highest && std::floor (number) == number;
}

bool startsWithRootType (const void* data, size_t size, const juce::Identifier& rootType)
{
    const auto& expected = rootType.toString();
    // The closing zero is compared too, so a type whose name merely begins with the expected one
    // does not match: "abc" needs four bytes and differs from "abcd" at the last.
    auto expectedBytes = static_cast<size_t> (expected.getNumBytesAsUTF8()) + 1;
    return size >= expectedBytes && std::memcmp (data, expected.toRawUTF8(), expectedBytes) == 0;
}

juce::ValueTree readOwnFile (const void* data, size_t size, const juce::Identifier& rootType)
{
    // A cheap look at the first bytes, so a file of another kind is turned away before it is
    // parsed.
    if (data == nullptr || ! startsWithRootType (data, size, rootType))
        return {};

    auto tree = readTreeChecked (data, size);
    return tree.hasType (rootType) ? tree : juce::ValueTree();
}
}

// The result points into the caller's data and is valid only as long as that is. A null pointer
// means failure; an accepted chunk of size 0 still has a non-null pointer.
VstChunk findVstChunk (const void* data, size_t size, bool bank)
{
    using namespace VstFileLayout;

    auto headerBytes = bank ? bankHeaderBytes : programHeaderBytes;

    // Guards the header reads below and also keeps size - headerBytes from wrapping around.
    if (data == nullptr || size < headerBytes)
        return {};

    auto* bytes = static_cast<const unsigned char*> (data);

    if (readBigEndianWord (bytes + magicOffset) != fourCharacters ("CcnK"))
        return {};

    if (readBigEndianWord (bytes + kindOffset) != fourCharacters (bank ? "FBCh" : "FPCh"))
        return {};

    // Read as signed, so a declared 0xFFFFFFFF becomes -1 and fails the sign test. With 500 bytes
    // after the header, 500 is accepted and 501 is refused; bytes beyond the declared size are
    // ignored.
    auto chunkSize = static_cast<int32_t> (readBigEndianWord (bytes + (bank ? bankChunkSizeOffset : programChunkSizeOffset)));

    // The size is declared freely by the file: it has to fit what actually follows the
    // header, so a crafted number never turns into a huge allocation.
    if (chunkSize < 0 || static_cast<size_t> (chunkSize) > size - headerBytes)
        return {};

    return { bytes + headerBytes, chunkSize };
}

PresetFileRoad getPresetFileRoad (const juce::File& file)
{
    auto extension = file.getFileExtension();

    if (extension.equalsIgnoreCase (".fxp") || extension.equalsIgnoreCase (".vmpreset"))
        return PresetFileRoad::program;

    if (extension.equalsIgnoreCase (".fxb"))
        return PresetFileRoad::vstBank;

    // Any other extension, or none, is tried as an own bank; the content checks then decide.
    return PresetFileRoad::bank;
}

bool isLoadableProgramTree (const juce::ValueTree& preset)
{
    if (! preset.hasType (StateTreeIds::preset) || ! PluginState::isValidProgramTree (preset))
        return false;

    // A missing child gives an invalid tree with no children, so a program without controller
    // assignments skips the loop and passes.
    auto controllers = preset.getChildWithName (StateTreeIds::midi).getChildWithName (StateTreeIds::controllers);

    for (const auto& controller : controllers)
    {
        if (! isWholeNumberIn (controller[StateTreeIds::tag], 0, highestControllerSource))
            return false;

        // Each entry must name an existing parameter: kNumParameters - 1 is the last one allowed.
        for (const auto& entry : controller)
            if (! isWholeNumberIn (entry[StateTreeIds::tag], 0, kNumParameters - 1))
                return false;
    }

    return true;
}

bool isLoadableBankTree (const juce::ValueTree& presets)
{
    if (! presets.hasType (StateTreeIds::presets) || presets.getNumChildren() == 0)
        return false;

    // One bad program refuses the whole bank, so a bank is never loaded in part.
    for (const auto& preset : presets)
        if (! isLoadableProgramTree (preset))
            return false;

    return true;
}

juce::ValueTree readOwnProgramFile (const void* data, size_t size)
{
    auto tree = readOwnFile (data, size, StateTreeIds::preset);
    return isLoadableProgramTree (tree) ? tree : juce::ValueTree();
}

juce::ValueTree readOwnBankFile (const void* data, size_t size)
{
    auto tree = readOwnFile (data, size, StateTreeIds::presets);
    return isLoadableBankTree (tree) ? tree : juce::ValueTree();
}

juce::ValueTree readVstProgramFile (const void* data, size_t size)
{
    auto chunk = findVstChunk (data, size, false);

    if (chunk.data == nullptr)
        return {};

    // Converted data gets no special treatment: it must pass the same check as an own file.
    auto tree = convertVstProgramChunk (chunk.data, chunk.size);
    return isLoadableProgramTree (tree) ? tree : juce::ValueTree();
}

juce::ValueTree readVstBankFile (const void* data, size_t size)
{
    auto chunk = findVstChunk (data, size, true);

    if (chunk.data == nullptr)
        return {};

    auto tree = convertVstBankChunk (chunk.data, chunk.size);
    return isLoadableBankTree (tree) ? tree : juce::ValueTree();
}

bool isUndesignedProgram (const juce::ValueTree& preset)
{
    if (isEmptyProgram (preset))
        return true;

    // A legacy bank lists only the programs it holds; the others come out of the
    // import nameless with every value 0, which is no sound anyone designed.
    auto controllers = preset.getChildWithName (StateTreeIds::midi).getChildWithName (StateTreeIds::controllers);

    if (preset[StateTreeIds::name].toString().isNotEmpty() || controllers.getNumChildren() > 0)
        return false;

    // One value other than 0 is enough to count as designed. A nameless program without
    // controllers or parameters counts as undesigned.
    for (const auto& parameter : preset.getChildWithName (StateTreeIds::parameters))
        if (static_cast<double> (parameter[StateTreeIds::value]) != 0.0)
            return false;

    return true;
}

// Gives ascending child positions: if the programs at 1 and 2 of four are undesigned, the result
// is {0, 3}. The positions hold only while the bank's order is unchanged.
std::vector<int> findDesignedPrograms (const juce::ValueTree& presets)
{
    std::vector<int> designed;

    for (int i = 0; i < presets.getNumChildren(); ++i)
        if (! isUndesignedProgram (presets.getChild (i)))
            designed.push_back (i);

    return designed;
}

juce::ValueTree selectPrograms (const juce::ValueTree& presets, const std::vector<int>& indices)
{
    juce::ValueTree selection (StateTreeIds::presets);

    for (auto index : indices)
    {
        // An index out of range gives an invalid tree and is skipped.
        auto preset = presets.getChild (index);

        if (preset.isValid())
            selection.appendChild (preset.createCopy(), nullptr);
    }

    return selection;
}

PresetFileContent readPresetFile (const juce::File& file)
{
    PresetFileContent content;
    // Set first because the size limit depends on it; it stays set even when the tree comes back
    // invalid.
    content.road = getPresetFileRoad (file);

    const auto length = file.getSize();
    const auto mostBytes = content.road == PresetFileRoad::program ? maxProgramFileBytes : maxStoredTreeFileBytes;

    // The size is tested before loading, so an oversized file is never read into memory.
    if (! file.existsAsFile() || length <= 0 || length > mostBytes)
        return content;

    juce::MemoryBlock bytes;

    // The file may have grown since its size was taken, so the bytes actually loaded are measured
    // again.
    if (! file.loadFileAsData (bytes) || static_cast<juce::int64> (bytes.getSize()) > mostBytes)
        return content;

    // Needed for the program road, which serves two formats: ".fxp" holds a VST chunk, ".vmpreset"
    // an own tree.
    auto isVst = file.getFileExtension().equalsIgnoreCase (".fxp") || file.getFileExtension().equalsIgnoreCase (".fxb");

    switch (content.road)
    {
        case PresetFileRoad::program:
            content.tree = isVst ? readVstProgramFile (bytes.getData(), bytes.getSize())
                                 : readOwnProgramFile (bytes.getData(), bytes.getSize());
            break;

        case PresetFileRoad::vstBank:
            content.tree = readVstBankFile (bytes.getData(), bytes.getSize());
            // If the bank was refused, its tree has no children and this list is simply empty.
            content.designed = findDesignedPrograms (content.tree);
            break;

        case PresetFileRoad::bank:
            content.tree = readOwnBankFile (bytes.getData(), bytes.getSize());
            break;
    }

    return content;
}
}
