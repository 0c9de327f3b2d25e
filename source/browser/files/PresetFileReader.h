#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <vector>

namespace Halvorn
{
/** Largest program file (".vmpreset", ".fxp") that is read: a program with five
    parameters learnt on every controller source takes about 40 KB, so no real one comes
    near. A larger file is refused before it is read. Bank files are bounded by
    maxStoredTreeFileBytes. */
constexpr juce::int64 maxProgramFileBytes = 1024 * 1024;

/** How a preset file is read, chosen by its extension alone. */
enum class PresetFileRoad
{
    program, /**< ".vmpreset" or ".fxp": one program, added to the list. */
    bank,    /**< ".vmbank" and every other extension: the plug-in's own bank. */
    vstBank  /**< ".fxb": a legacy bank, whose empty programs may be left out. */
};

/** The layout of the legacy program (.fxp) and bank (.fxb) containers: a header of
    big-endian 32-bit words and names, then the opaque chunk. */
namespace VstFileLayout
{
constexpr size_t programHeaderBytes = 60;
constexpr size_t bankHeaderBytes = 160;
constexpr size_t programChunkSizeOffset = 56;
constexpr size_t bankChunkSizeOffset = 156;
constexpr size_t magicOffset = 0;
constexpr size_t kindOffset = 8;
}

/** The chunk a legacy container holds: where it starts inside the file's bytes and how
    long it is. Absent (data nullptr) when the container is unusable. */
struct VstChunk
{
    const unsigned char* data = nullptr;
    int size = 0;
};

/** The chunk of a ".fxp" (bank false) or ".fxb" (bank true) file held in the bytes:
    absent for a short header, a magic other than "CcnK", a kind other than the opaque
    chunk kind ("FPCh" or "FBCh"), or a chunk size that is negative or larger than the
    bytes after the header. Allocates nothing. */
VstChunk findVstChunk (const void* data, size_t size, bool bank);

/** The road a file takes, by its extension compared without regard to letter case. */
PresetFileRoad getPresetFileRoad (const juce::File& file);

/** True when the tree is a program the plug-in can load: it passes the state's program
    check and every controller and controller entry names a source and parameter that
    exist, so nothing out of range reaches a controller map. */
bool isLoadableProgramTree (const juce::ValueTree& preset);

/** True when the tree has at least one program and every child is loadable. A bank
    without programs is refused: loading it would leave the program list empty. */
bool isLoadableBankTree (const juce::ValueTree& presets);

/** Readers of a file's whole content: each gives the loadable program or bank the
    bytes hold, or an invalid tree. Nothing is changed anywhere by a failure. */
juce::ValueTree readOwnProgramFile (const void* data, size_t size);
juce::ValueTree readOwnBankFile (const void* data, size_t size);
juce::ValueTree readVstProgramFile (const void* data, size_t size);
juce::ValueTree readVstBankFile (const void* data, size_t size);

/** True for a program that holds nothing worth importing: one that sounds like the
    empty default program, or one a legacy bank never named nor set (no name, every
    value 0, no controllers). */
bool isUndesignedProgram (const juce::ValueTree& preset);

/** The indices, ascending, of the bank's programs that are not undesigned. */
std::vector<int> findDesignedPrograms (const juce::ValueTree& presets);

/** A new bank holding deep copies of the given programs of the bank, in the given order. */
juce::ValueTree selectPrograms (const juce::ValueTree& presets, const std::vector<int>& indices);

/** What a preset file held, once read and checked. */
struct PresetFileContent
{
    /** The road the file's extension chose. */
    PresetFileRoad road = PresetFileRoad::bank;
    /** The loadable program or bank; invalid when the file could not be used. */
    juce::ValueTree tree;
    /** For a legacy bank: the indices of its designed programs. */
    std::vector<int> designed;
};

/** Reads and checks a preset file of any of the four kinds. A missing, unreadable,
    oversized or unusable file gives an invalid tree. */
PresetFileContent readPresetFile (const juce::File& file);
}
