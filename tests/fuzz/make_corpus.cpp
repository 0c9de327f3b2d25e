// Writes the seed corpus of the fuzz targets into <dir>/tree_reader and
// <dir>/legacy_chunk: valid inputs of every form and a few truncated ones. The
// legacy target reads a first byte of 0x01 or 0xBB as a mode (see legacy_chunk.cpp).
#include "core/legacy/IChunk.h"
#include "core/legacy/VstProgram.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstring>
#include <iostream>

namespace
{
using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's byte order: 1000 (0x3e8) becomes e8 03 00 00. The
// vector is not grown, so offset + 4 must lie within it.
void putWord (Bytes& bytes, size_t offset, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (uint8_t) (word >> (8 * i));
}

void appendWord (Bytes& bytes, uint32_t word)
{
    // The room is made first, because putWord only overwrites bytes that exist.
    bytes.resize (bytes.size() + 4);
    putWord (bytes, bytes.size() - 4, word);
}

// Appends the 12 bytes that open a record: four tag characters without a terminator, a zero word
// and the program number. Any data of the record is appended by the caller straight afterwards.
void appendRecord (Bytes& payload, const char* tag, int program)
{
    payload.insert (payload.end(), tag, tag + 4);
    appendWord (payload, 0);
    appendWord (payload, (uint32_t) program);
}

// Puts a header before the payload: its length at offset 4 and its checksum at 8 and 9, low byte
// first, with the other header bytes left zero. The fuzz target builds the same header for its
// tagged payload mode, so the two must be changed together.
Bytes wrapTagged (const Bytes& payload)
{
    Bytes chunk (Halvorn::IChunk::headerSize, 0);
    putWord (chunk, 4, (uint32_t) payload.size());
    auto crc = Halvorn::crc16CcittFalse (payload.data(), payload.size());
    chunk[8] = (uint8_t) crc;
    chunk[9] = (uint8_t) (crc >> 8);
    chunk.insert (chunk.end(), payload.begin(), payload.end());
    return chunk;
}

Bytes toBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    auto* data = static_cast<const uint8_t*> (out.getData());
    // Copied out, because the stream's memory goes away when the function returns.
    return Bytes (data, data + out.getDataSize());
}

// Builds midi > controllers > controller > entry and a parameters list whose child k has tag k.
// The out-of-range seed in main finds these nodes by position, so their order matters there.
juce::ValueTree makePreset (int numParameters)
{
    juce::ValueTree preset ("preset", { { "name", "Seed" }, { "category", "Lead" }, { "author", "" }, { "url", "" }, { "info", "" }, { "version", "1.2.5" } });
    juce::ValueTree entry ("entry", { { "tag", 3 }, { "min", 0.0 }, { "max", 1.0 } });
    juce::ValueTree controller ("controller", { { "tag", 7 } });
    controller.appendChild (entry, nullptr);
    juce::ValueTree controllers ("controllers");
    controllers.appendChild (controller, nullptr);
    juce::ValueTree midi ("midi");
    midi.appendChild (controllers, nullptr);
    preset.appendChild (midi, nullptr);

    juce::ValueTree parameters ("parameters");

    for (int k = 0; k < numParameters; ++k)
        parameters.appendChild (juce::ValueTree ("parameter", { { "tag", k }, { "value", 0.5 } }), nullptr);

    preset.appendChild (parameters, nullptr);
    return preset;
}

// The first preset holds tags 0 to 120 and the state's own parameter has the next tag, 121. The
// second preset has only four parameters, so the seed also covers a short list.
juce::ValueTree makeState()
{
    juce::ValueTree state ("state", { { "version", 0 }, { "currentProgramIndex", 0 } });
    juce::ValueTree presets ("presets");
    presets.appendChild (makePreset (121), nullptr);
    presets.appendChild (makePreset (4), nullptr);
    juce::ValueTree parameters ("parameters");
    parameters.appendChild (juce::ValueTree ("parameter", { { "tag", 121 }, { "value", 0.5 } }), nullptr);
    state.appendChild (presets, nullptr);
    state.appendChild (parameters, nullptr);
    return state;
}

void write (const juce::File& folder, const juce::String& name, const Bytes& bytes)
{
    folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}

// Works on its own copy, so the caller's bytes stay whole. A keep beyond the size returns
// everything rather than padding with zeros.
Bytes truncated (Bytes bytes, size_t keep)
{
    bytes.resize (std::min (keep, bytes.size()));
    return bytes;
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmora_fuzz_make_corpus <corpus folder>\n";
        return 2;
    }

    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    auto trees = root.getChildFile ("tree_reader");
    auto legacy = root.getChildFile ("legacy_chunk");
    trees.createDirectory();
    legacy.createDirectory();

    // Trees: a state, a bank, a preset, every value type, and truncations.
    auto state = toBytes (makeState());
    write (trees, "state", state);
    write (trees, "state_truncated", truncated (state, state.size() / 2));
    juce::ValueTree bank ("presets");
    bank.appendChild (makePreset (8), nullptr);
    write (trees, "bank", toBytes (bank));
    write (trees, "preset", toBytes (makePreset (121)));

    // 1 << 40 does not fit into 32 bits, so this value needs the 64-bit form. The void entry is a
    // property that is present but holds nothing.
    juce::ValueTree values ("values", { { "int", 7 }, { "int64", (juce::int64) 1 << 40 }, { "double", 0.25 }, { "bool", true }, { "text", "abc" }, { "void", juce::var() } });
    values.setProperty ("array", juce::Array<juce::var>{ 1, "two", juce::Array<juce::var>{ 3.0 } }, nullptr);
    // The length is given explicitly because the third byte is zero and would end a C string after
    // two.
    values.setProperty ("binary", juce::var (juce::MemoryBlock ("\x01\x02\x00\x03", 4)), nullptr);
    write (trees, "values", toBytes (values));
    write (trees, "values_truncated", truncated (toBytes (values), 40));

    // Values the readers bring into 0..1: non-finite, beyond either bound, a hair below 0.
    auto outOfRange = makePreset (6);
    // One value for each of the six parameters above. The last is below 0 as a double but rounds
    // to zero as a float, so a range check made only after narrowing would not see it.
    const double outOfRangeValues[]{ std::nan (""), HUGE_VAL, -HUGE_VAL, 1.5, -0.25, -1.0e-300 };

    for (int k = 0; k < 6; ++k)
        outOfRange.getChildWithName ("parameters").getChild (k).setProperty ("value", outOfRangeValues[k], nullptr);

    // Steps from midi through controllers and controller to the entry. A ValueTree is a handle to
    // shared data, so the changes below reach outOfRange itself.
    auto outOfRangeEntry = outOfRange.getChildWithName ("midi").getChild (0).getChild (0).getChild (0);
    outOfRangeEntry.setProperty ("min", -1.0e-300, nullptr);
    outOfRangeEntry.setProperty ("max", std::nan (""), nullptr);
    write (trees, "preset_values_out_of_range", toBytes (outOfRange));

    // Legacy: a raw program, tagged programs and banks, and damaged forms.
    Bytes raw (Halvorn::Vst::rawProgramRecordSize, 0);
    // Only the eight letters are copied; the zero-filled record supplies the terminator.
    std::memcpy (raw.data(), "Raw Seed", 8);
    putWord (raw, 28, 1000);
    putWord (raw, 32, 181);

    // The 181 words run from offset 1060 to 1784, so a raw program record must be at least that
    // long.
    for (size_t i = 0; i < 181; ++i)
        putWord (raw, 1060 + 4 * i, 0x3e800000); // 0.25f

    write (legacy, "raw_program", raw);
    // 1000 bytes end before offset 1060, so the cut leaves no parameter value at all.
    write (legacy, "raw_program_truncated", truncated (raw, 1000));

    // NaN, infinities, 2.0 and a hair below 0 (-1e-30f) among the values.
    auto rawOutOfRange = raw;
    // Given as bit patterns, so the exact bytes reach the file without any float arithmetic. They
    // replace the first five values; the rest stay 0.25.
    const uint32_t outOfRangeWords[]{ 0x7fc00000, 0x7f800000, 0xff800000, 0x40000000, 0x8da24260 };

    for (size_t i = 0; i < 5; ++i)
        putWord (rawOutOfRange, 1060 + 4 * i, outOfRangeWords[i]);

    write (legacy, "raw_program_values_out_of_range", rawOutOfRange);

    // The name, parameter and controller records share program number 3, so they describe one
    // program. The VOL_ record is left without data, directly followed by the next tag.
    Bytes payload;
    appendRecord (payload, "VER_", 0);
    appendWord (payload, 1001);
    appendRecord (payload, "VOL_", 0);
    appendRecord (payload, "NAM_", 3);
    payload.insert (payload.end(), { 'T', 'a', 'g', 0 });
    appendRecord (payload, "PAR_", 3);

    for (int i = 0; i < 181; ++i)
        appendWord (payload, 0x3f000000); // 0.5f

    appendRecord (payload, "CTR_", 3);
    appendWord (payload, 7);
    appendWord (payload, 96);
    appendWord (payload, 0);
    appendWord (payload, 0x3f800000); // 1.0f

    auto tagged = wrapTagged (payload);
    // The header leaves byte 0 at zero, which is neither mode byte, so the target passes this seed
    // on unchanged.
    write (legacy, "tagged", tagged);

    // The target gives inputs starting with 0x01 a fitting header itself.
    Bytes taggedPayload{ 0x01 };
    taggedPayload.insert (taggedPayload.end(), payload.begin(), payload.end());
    write (legacy, "tagged_payload", taggedPayload);
    // A header alone, with length 0 and the checksum of no bytes.
    write (legacy, "tagged_empty", wrapTagged ({}));
    // Cut after wrapping, so the header still states a length three bytes greater than what
    // follows it.
    write (legacy, "tagged_truncated", truncated (tagged, tagged.size() - 3));
    write (legacy, "current_state", state);

    Bytes rawBankTile{ 0xBB };
    // The target repeats this one record until the bank is full, so each copy starts at a multiple
    // of the record size.
    rawBankTile.insert (rawBankTile.end(), raw.begin(), raw.end());
    write (legacy, "raw_bank_tile", rawBankTile);

    // A bank tiled from one letter has no zero byte after the first record's format words,
    // so every later program's name runs on to the end of the bank.
    write (legacy, "raw_bank_unterminated_names", Bytes{ 0xBB, 'A' });
    return 0;
}
