/*
 * Turns old program data into the state trees used today. A Program is filled either by
 * translateOldProgram from a fixed-layout raw record or piece by piece from outside, with assign
 * adding the controller links. programToValueTree then writes the name, the surviving parameters
 * and the controller links into a "preset" tree, translating each legacy index through
 * currentIndexOfLegacyParameter, and finally clamps the stored values. bankToValueTree repeats
 * this for each program in order, up to the legacy bank size.
 */
#include "core/legacy/VstProgram.h"

#include "core/legacy/IChunk.h"
#include "core/state/StateTreeIds.h"
#include "core/state/StoredValues.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

namespace Halvorn
{
namespace Vst
{
namespace
{
// Raw program record layout.
constexpr size_t rawMarkerOffset = 28;
constexpr size_t rawValueCountOffset = 32;
// The values fill the record to its end: 1060 + 181 * 4 = 1784 bytes.
constexpr size_t rawValuesOffset = 1060;
constexpr uint32_t rawMarker = 1000;

// Raw records predate the velocity sensitivity control; imported programs get the
// sensitivity that those versions played with.
constexpr int legacyVelocitySensitivity = 92;
constexpr float rawVelocitySensitivity = 1.0f / 3.0f;

const juce::String importedCategory{ "Imported" };

/** Each byte as one character, 128 to 255 as the Latin-1 characters. A raw record's name
    may run on through the rest of a bank, so names can be long: runs of ASCII, which is
    UTF-8 already, are copied whole, eight bytes checked at a time, and only the bytes from
    128 up are encoded one by one. */
juce::String latin1ToString (const std::string& bytes)
{
    // A byte is ASCII exactly when its top bit is clear, so one AND tests eight bytes, whatever
    // the machine's byte order.
    constexpr uint64_t highBitOfEveryByte = 0x8080808080808080ull;
    constexpr size_t wordBytes = sizeof (uint64_t);

    std::string utf8;
    // Enough for the worst case, as a Latin-1 character takes at most two bytes in UTF-8.
    utf8.reserve (bytes.size() * 2);
    size_t position = 0;

    while (position < bytes.size())
    {
        auto asciiEnd = position;

        for (uint64_t word = 0; asciiEnd + wordBytes <= bytes.size(); asciiEnd += wordBytes)
        {
            std::memcpy (&word, bytes.data() + asciiEnd, wordBytes);

            if ((word & highBitOfEveryByte) != 0)
                break;
        }

        // Finishes the run byte by byte, either up to the high byte inside the word that stopped
        // the loop above or through the last few bytes that fill no whole word.
        while (asciiEnd < bytes.size() && (unsigned char) bytes[asciiEnd] < 0x80)
            ++asciiEnd;

        utf8.append (bytes, position, asciiEnd - position);
        position = asciiEnd;

        if (position < bytes.size())
        {
            // Two-byte UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            const auto latin1 = (unsigned char) bytes[position++];
            utf8.push_back ((char) (0xc0 | (latin1 >> 6)));
            utf8.push_back ((char) (0x80 | (latin1 & 0x3f)));
        }
    }

    return juce::String (juce::CharPointer_UTF8 (utf8.data()), juce::CharPointer_UTF8 (utf8.data() + utf8.size()));
}

int smallestLegacyParameter (const std::vector<MidiControl::Entry>& entries)
{
    // Stays at the maximum for a controller without entries, which sorts it behind those that have
    // some. Dropped legacy parameters count here too, so they can still influence the order.
    int smallest = std::numeric_limits<int>::max();

    for (const auto& entry : entries)
        if (entry.parameter >= 0 && entry.parameter < numLegacyParameters)
            smallest = std::min (smallest, entry.parameter);

    return smallest;
}
}

Program::Program()
{
    std::iota (visitingOrder.begin(), visitingOrder.end(), 0);
}

// Links a controller to a legacy parameter with a value range. Assigning the same pair again
// replaces the range but keeps the entry's place in the list, so each parameter appears at most
// once per controller. Numbers out of range are ignored.
void Program::assign (int controller, int parameter, float min, float max)
{
    if (controller < 0 || controller >= numLegacyControllers || parameter < 0 || parameter >= numLegacyParameters)
        return;

    auto& list = controllers[(size_t) controller];

    for (auto& entry : list)
    {
        if (entry.parameter == parameter)
        {
            entry.min = min;
            entry.max = max;
            return;
        }
    }

    list.push_back ({ parameter, min, max });
}

// The caller must guarantee at least 36 readable bytes, as the second word ends there.
bool hasRawRecordSignature (const unsigned char* record)
{
    return readLittleEndian32 (record + rawMarkerOffset) == rawMarker && readLittleEndian32 (record + rawValueCountOffset) == (uint32_t) numLegacyParameters;
}

// Reads one raw record, of which all 1784 bytes must be readable. bytesAvailable limits only the
// search for the name's terminator; without a zero byte the name takes everything available.
void translateOldProgram (const void* record, size_t bytesAvailable, Program& program)
{
    const auto* bytes = static_cast<const unsigned char*> (record);

    auto* terminator = static_cast<const unsigned char*> (std::memchr (bytes, 0, bytesAvailable));
    auto nameLength = terminator != nullptr ? (size_t) (terminator - bytes) : bytesAvailable;
    program.name.assign (reinterpret_cast<const char*> (bytes), nameLength);

    for (int i = 0; i < numLegacyParameters; ++i)
        program.values[(size_t) i] = readLittleEndianFloat (bytes + rawValuesOffset + 4 * (size_t) i);

    // Must follow the loop, which has just filled this slot from the record.
    program.values[legacyVelocitySensitivity] = rawVelocitySensitivity;
}

juce::ValueTree programToValueTree (Program& program)
{
    namespace ids = StateTreeIds;

    juce::ValueTree preset (ids::preset);
    preset.setProperty (ids::name, latin1ToString (program.name), nullptr);
    preset.setProperty (ids::category, importedCategory, nullptr);
    preset.setProperty (ids::author, juce::String(), nullptr);
    preset.setProperty (ids::url, juce::String(), nullptr);
    preset.setProperty (ids::info, juce::String(), nullptr);

    juce::ValueTree midi (ids::midi);
    juce::ValueTree controllers (ids::controllers);
    // A ValueTree is a handle to shared data, so controllers added to this node further down still
    // end up in the preset.
    midi.appendChild (controllers, nullptr);
    preset.appendChild (midi, nullptr);

    juce::ValueTree parameters (ids::parameters);

    // Kept indices map in ascending order, so a child's position equals its tag. Legacy 11 to 14
    // are dropped, for example, and legacy 15 becomes child 11 with tag 11.
    for (int legacy = 0; legacy < numLegacyParameters; ++legacy)
    {
        auto current = currentIndexOfLegacyParameter (legacy);

        if (current != droppedLegacyParameter)
            parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, current }, { ids::value, (double) program.values[(size_t) legacy] } }), nullptr);
    }

    preset.appendChild (parameters, nullptr);

    // Controllers come in the order of the first legacy parameter each one drives,
    // ties by controller number.
    std::array<int, numLegacyControllers> firstParameter;

    for (int number = 0; number < numLegacyControllers; ++number)
        firstParameter[(size_t) number] = smallestLegacyParameter (program.controllers[(size_t) number]);

    std::iota (program.visitingOrder.begin(), program.visitingOrder.end(), 0);
    // A controller driving legacy parameter 20 comes before one driving 47, whatever their
    // numbers. Including the number makes every pair distinct, so the unstable sort has only one
    // possible result.
    std::sort (program.visitingOrder.begin(), program.visitingOrder.end(), [&firstParameter] (int a, int b)
               { return std::make_pair (firstParameter[(size_t) a], a) < std::make_pair (firstParameter[(size_t) b], b); });

    for (auto number : program.visitingOrder)
    {
        juce::ValueTree controller (ids::controller, { { ids::tag, number } });

        for (const auto& entry : program.controllers[(size_t) number])
        {
            auto current = currentIndexOfLegacyParameter (entry.parameter);

            if (current != droppedLegacyParameter)
                controller.appendChild (juce::ValueTree (ids::entry, { { ids::tag, current }, { ids::min, (double) entry.min }, { ids::max, (double) entry.max } }), nullptr);
        }

        // A controller whose parameters were all dropped, or that never had any, leaves no node
        // behind.
        if (controller.getNumChildren() > 0)
            controllers.appendChild (controller, nullptr);
    }

    // Old data may hold any float: values enter the plug-in in range, as from any stored tree.
    clampStoredValues (preset);
    return preset;
}

juce::ValueTree bankToValueTree (std::vector<Program>& programs)
{
    juce::ValueTree presets (StateTreeIds::presets);
    // Programs beyond the legacy bank size are ignored, and a shorter vector gives a shorter bank
    // without padding.
    auto count = std::min (programs.size(), (size_t) numLegacyBankPrograms);

    for (size_t i = 0; i < count; ++i)
        presets.appendChild (programToValueTree (programs[i]), nullptr);

    return presets;
}
}
}
