#pragma once

#include "core/legacy/LegacyParameterMap.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <string>
#include <vector>

namespace Halvorn
{
namespace Vst
{
/** Number of MIDI controller lists of a legacy program (controller numbers 0..129). */
constexpr int numLegacyControllers = 130;

/** Programs in a legacy bank. */
constexpr int numLegacyBankPrograms = 100;

/** Size of one raw legacy program record. */
constexpr size_t rawProgramRecordSize = 1784;

/** Size of a raw legacy bank: 100 program records and 4096 unread bytes. */
constexpr size_t rawBankSize = 182496;

/** The MIDI assignments of a legacy program. */
struct MidiControl
{
    /** One legacy parameter driven by a controller, with its range. */
    struct Entry
    {
        int parameter; /**< The legacy parameter index. */
        float min;     /**< Value sent for controller value 0. */
        float max;     /**< Value sent for the controller's full scale. */
    };
};

/** A program of the older 181-parameter layout, as read from a legacy record or chunk. */
class Program
{
public:
    Program();
    virtual ~Program() = default;
    Program (const Program&) = default;
    Program& operator= (const Program&) = default;

    /** The values in the legacy layout, 0 until read. */
    std::array<float, numLegacyParameters> values{};

    /** Number of values, always numLegacyParameters. */
    int valueCount = numLegacyParameters;

    /** The name as stored, one byte per character. */
    std::string name;

    /** The format version of a "VER_" record; never written into a tree. */
    int version = 0;

    /** One assignment list per legacy controller number; a parameter occurs at most
        once in a list. */
    std::array<std::vector<MidiControl::Entry>, numLegacyControllers> controllers;

    /** The order in which the controller lists are visited when building a tree. */
    std::array<int, numLegacyControllers> visitingOrder;

    /** Assigns a legacy parameter to a controller, or updates the range of an existing
        assignment. Parameters outside 0..180, which no tree could hold, are ignored. */
    void assign (int controller, int parameter, float min, float max);
};

/** True when the bytes start like a raw program record (the words 1000 and 181 at
    bytes 28 and 32); the caller guarantees rawProgramRecordSize readable bytes. */
bool hasRawRecordSignature (const unsigned char* record);

/** Reads one raw program record into the program. The name runs up to its terminator,
    which may lie past the record's 28 name bytes but never past bytesAvailable. */
void translateOldProgram (const void* record, size_t bytesAvailable, Program& program);

/** The "preset" tree of one legacy program, in the category "Imported", its values and
    controller bounds brought into 0..1 (clampStoredValues). The program's visiting order
    is sorted by each controller's smallest legacy parameter. */
juce::ValueTree programToValueTree (Program& program);

/** A "presets" tree holding the first 100 programs, in order. */
juce::ValueTree bankToValueTree (std::vector<Program>& programs);
}
}
