/*
 * Feeds hand-built legacy plug-in data to the program and bank converters and checks the value
 * trees that come out. The bytes are raw records or tagged chunks, sent through two small
 * wrappers, and the resulting preset is read back by node name and child position. An invalid tree
 * means the converter refused its input. Bytes in neither legacy form are read as a serialized
 * tree. Most expected positions follow from the index map spelled out in the first test.
 */
#include "core/legacy/LegacyChunkBytes.h"

#include "core/legacy/IChunk.h"
#include "core/legacy/LegacyParameterMap.h"
#include "core/parameters/ParameterTable.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/legacy/VstChunkConverter.h"
#include "core/legacy/VstProgram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using namespace Halvorn;
namespace ids = Halvorn::StateTreeIds;

namespace
{
using namespace VelmoraTest;

/** A raw program record whose legacy value i is i / 1000. */
Bytes makeRawRecord (const std::string& name)
{
    // The values run from 0 to 0.18, so clamping never alters them, and each tells which legacy
    // index it came from.
    return rawProgramRecord (name, [] (int i)
                             { return (float) i / 1000.0f; });
}

juce::ValueTree program (const Bytes& bytes)
{
    return convertVstProgramChunk (bytes.data(), (int) bytes.size());
}

juce::ValueTree bank (const Bytes& bytes)
{
    return convertVstBankChunk (bytes.data(), (int) bytes.size());
}

// A missing node gives an invalid tree with no children, so a count of 0 covers both an empty
// controllers node and none at all.
juce::ValueTree controllersOf (const juce::ValueTree& preset)
{
    return preset.getChildWithName (ids::midi).getChildWithName (ids::controllers);
}

// Looks the parameter up by its position among the children, not by its tag. A position past the
// end yields an invalid tree, whose absent value converts to 0.
float valueAt (const juce::ValueTree& preset, int index)
{
    return (float) preset.getChildWithName (ids::parameters).getChild (index).getProperty (ids::value);
}
}

TEST (LegacyChunk, ParameterMapKeepsTheListedRunsInOrder)
{
    // Legacy indices firstOld to lastOld, both included, map to consecutive current indices
    // beginning at firstCurrent.
    struct Run
    {
        int firstOld, lastOld, firstCurrent;
    };

    // Each run begins at the current index after the end of the one before: legacy 0..10 fills 0
    // to 10, so legacy 15 lands on 11. The last run ends at 112 + 170 - 162 = 120, which leaves
    // 121 of the 181 parameters. The gaps, such as legacy 11 to 14, are dropped.
    const Run kept[]{ { 0, 10, 0 }, { 15, 20, 11 }, { 25, 29, 17 }, { 34, 37, 22 }, { 42, 43, 26 }, { 47, 56, 28 }, { 61, 71, 38 }, { 76, 86, 49 }, { 91, 92, 60 }, { 96, 106, 62 }, { 109, 109, 73 }, { 112, 121, 74 }, { 124, 133, 84 }, { 136, 141, 94 }, { 146, 157, 100 }, { 162, 170, 112 } };

    std::vector<int> expected (181, Vst::droppedLegacyParameter);

    for (const auto& run : kept)
        for (int old = run.firstOld; old <= run.lastOld; ++old)
            expected[(size_t) old] = run.firstCurrent + old - run.firstOld;

    for (int old = 0; old < 181; ++old)
        EXPECT_EQ (Vst::currentIndexOfLegacyParameter (old), expected[(size_t) old]) << "legacy " << old;

    for (int outside : { -1, 181, 1 << 30 })
        EXPECT_EQ (Vst::currentIndexOfLegacyParameter (outside), Vst::droppedLegacyParameter);
}

TEST (LegacyChunk, HeaderChecksLengthAndCcittFalseChecksum)
{
    const std::string check = "123456789";
    EXPECT_EQ (crc16CcittFalse (reinterpret_cast<const unsigned char*> (check.data()), check.size()), 0x29B1);

    auto good = TaggedChunkBuilder().version (0, 1001).build();
    EXPECT_FALSE (IChunk (good).failed);
    EXPECT_EQ (IChunk (good).position, 12u);

    // With no payload the CRC keeps its starting value 0xFFFF. Its low byte is stored at offset 8
    // and its high byte at 9, hence the shift.
    auto empty = TaggedChunkBuilder().build();
    EXPECT_EQ (empty[8] | empty[9] << 8, 0xFFFF);
    EXPECT_FALSE (IChunk (empty).failed);

    // The version record is 16 bytes long, so a stated size of 5 disagrees with the data while the
    // checksum still fits. Flipping a checksum bit gives the opposite case, and 11 bytes are one
    // short of a header.
    auto wrongLength = good;
    putWord (wrongLength, 4, 5);
    auto wrongChecksum = good;
    wrongChecksum[8] ^= 1;
    Bytes tooShort (11, 0);

    for (const auto* bad : { &wrongLength, &wrongChecksum, &tooShort })
    {
        IChunk chunk (*bad);
        EXPECT_TRUE (chunk.failed);
        EXPECT_EQ (chunk.position, 0u);
    }
}

TEST (LegacyChunk, RawProgramConvertsToAnImportedPreset)
{
    auto record = makeRawRecord ("Bass \xe9");
    auto preset = program (record);

    ASSERT_TRUE (preset.isValid());
    EXPECT_EQ (preset.getType(), ids::preset);
    EXPECT_EQ (preset[ids::name].toString(), juce::String (juce::CharPointer_UTF8 ("Bass \xc3\xa9")));
    EXPECT_EQ (preset[ids::category].toString(), "Imported");
    EXPECT_FALSE (preset.hasProperty (ids::version));
    EXPECT_EQ (preset.getChildWithName (ids::parameters).getNumChildren(), 121);
    EXPECT_EQ (controllersOf (preset).getNumChildren(), 0);

    EXPECT_EQ (valueAt (preset, 11), 0.015f) << "legacy 15";
    EXPECT_EQ (valueAt (preset, 120), 0.170f) << "legacy 170";
    // Index 61 comes from legacy 92, so the record holds 0.092 there, and the raw conversion puts
    // one third in its place.
    EXPECT_EQ (valueAt (preset, 61), 1.0f / 3.0f) << "velocity sensitivity is always replaced";
    EXPECT_EQ (preset.getChildWithName (ids::parameters).getChild (73)[ids::tag], juce::var (73));

    auto notRaw = record;
    putWord (notRaw, 32, 180);
    EXPECT_FALSE (program (notRaw).isValid()) << "no signature: read as a tree, which fails";
}

TEST (LegacyChunk, UnterminatedRawNameRunsIntoTheFollowingBytes)
{
    // The 28 letters fill the name field and leave no room for a zero. Reading goes on into the
    // word 1000, stored as E8 03 00 00, and stops at its third byte, giving 30 characters.
    auto record = makeRawRecord (std::string (28, 'A'));
    auto name = program (record)[ids::name].toString();

    // The name continues with the low bytes of the marker 1000 (0xE8 0x03).
    EXPECT_EQ (name, juce::String (std::string (28, 'A')) + juce::String::charToString (0xe8) + juce::String::charToString (3));
}

TEST (LegacyChunk, NamesTakeEachByteAsItsLatin1Character)
{
    // Byte values from the whole range, in names that mix ASCII runs with high bytes at every
    // position of an eight-byte word.
    for (int first = 1; first < 256; first += 19)
    {
        std::string bytes;

        // With 27 bytes the last byte of the name field stays zero and ends the name. The varied
        // bytes stay in 1..255, so none of them can cut the name short: first 248 and k 9 give 1 +
        // 257 % 255 = 3. Stepping k by three takes them through all eight positions of a word.
        for (int k = 0; k < 27; ++k)
            bytes.push_back ((char) (k % 3 == 0 ? 1 + (first + k) % 255 : 'a' + k % 26));

        juce::String expected;

        // char may be signed, so the byte goes through unsigned char first; otherwise 0xE9 could
        // turn negative and name a different character.
        for (auto byte : bytes)
            expected += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);

        EXPECT_EQ (program (makeRawRecord (bytes))[ids::name].toString(), expected) << "from byte " << first;
    }
}

TEST (LegacyChunk, RawBankGivesOneHundredImportedPresets)
{
    Bytes raw;

    for (int k = 0; k < 100; ++k)
    {
        auto record = makeRawRecord ("P" + std::to_string (k));
        raw.insert (raw.end(), record.begin(), record.end());
    }

    raw.resize (Vst::rawBankSize, 0xAB);

    // The last record's name runs to the end of the data without a terminator.
    auto last = Vst::rawProgramRecordSize * 99;
    // The two fills cover record 99 from its name to the end of the data, format words included.
    // No zero is left to stop the name, and the bank must still convert without that record's
    // signature.
    std::fill (raw.begin() + (long) last, raw.begin() + (long) last + 28, 'Z');
    std::fill (raw.begin() + (long) last + 28, raw.end(), 'Z');

    auto presets = bank (raw);
    ASSERT_EQ (presets.getNumChildren(), 100);
    EXPECT_EQ (presets.getType(), ids::presets);
    EXPECT_EQ (presets.getChild (42)[ids::name].toString(), "P42");
    EXPECT_EQ (presets.getChild (99)[ids::name].toString().length(), (int) (raw.size() - last));

    for (const auto& preset : presets)
        EXPECT_EQ (preset[ids::category].toString(), "Imported");
}

TEST (LegacyChunk, TaggedProgramAppliesRecordsInOrder)
{
    // A single-program read ignores the program numbers: the name comes from program 9 and the
    // values from program 0. Legacy parameter 96 maps to 62, 3 stays 3, 50 becomes 28 + 50 - 47 =
    // 31, and 12 lies in a gap of the map.
    auto chunk = TaggedChunkBuilder()
                     .version (3, 1001)
                     .record ("VOL_", 0)
                     .name (9, "Tagged")
                     .values (0, 0.25f)
                     .control (0, 7, 96, 0.0f, 1.0f)
                     .control (0, 7, 3, 0.2f, 0.8f)
                     .control (0, 2, 50, 0.1f, 0.9f)
                     .control (0, 7, 96, 0.4f, 0.6f) // same controller and parameter: new range
                     .control (0, 9, 12, 0.0f, 1.0f) // dropped parameter only: no node
                     .build();

    auto preset = program (chunk);
    ASSERT_TRUE (preset.isValid());
    EXPECT_EQ (preset[ids::name].toString(), "Tagged");
    EXPECT_EQ (valueAt (preset, 61), 0.25f) << "tagged chunks keep their own velocity sensitivity";

    auto controllers = controllersOf (preset);
    ASSERT_EQ (controllers.getNumChildren(), 2);
    EXPECT_EQ (controllers.getChild (0)[ids::tag], juce::var (7));
    EXPECT_EQ (controllers.getChild (1)[ids::tag], juce::var (2));

    auto seven = controllers.getChild (0);
    // The second record for legacy 96 replaces the range of the entry already there, so 62 keeps
    // its first place and there are two entries, not three.
    ASSERT_EQ (seven.getNumChildren(), 2);
    EXPECT_EQ (seven.getChild (0)[ids::tag], juce::var (62));
    EXPECT_EQ ((float) seven.getChild (0)[ids::min], 0.4f);
    EXPECT_EQ ((float) seven.getChild (0)[ids::max], 0.6f);
    EXPECT_EQ (seven.getChild (1)[ids::tag], juce::var (3));

    auto empty = program (TaggedChunkBuilder().build());
    ASSERT_TRUE (empty.isValid());
    EXPECT_EQ (empty[ids::name].toString(), "");
    EXPECT_EQ (valueAt (empty, 0), 0.0f);
    EXPECT_EQ (controllersOf (empty).getNumChildren(), 0);
}

TEST (LegacyChunk, MalformedTaggedDataIsNotTakenAsTagged)
{
    auto withUnknownTag = TaggedChunkBuilder().name (0, "x").record ("XYZ_", 0).build();
    auto oldVersion = TaggedChunkBuilder().version (0, 1000).build();
    auto truncatedValues = TaggedChunkBuilder().values (0, 0.5f).build();
    // Cuts off the last of the 181 values. Skipping the 12 header bytes and building again gives
    // the shortened payload a matching size and checksum, so the refusal has to come from reading
    // the records, not the header.
    truncatedValues.resize (truncatedValues.size() - 4);
    truncatedValues = [&]
    {
        TaggedChunkBuilder builder;
        builder.payload.assign (truncatedValues.begin() + 12, truncatedValues.end());
        return builder.build();
    }();
    auto unterminatedName = TaggedChunkBuilder().name (0, "abc").build();
    // Removes the zero that ends the name, then rebuilds the chunk in the same way.
    unterminatedName.pop_back();
    unterminatedName = [&]
    {
        TaggedChunkBuilder builder;
        builder.payload.assign (unterminatedName.begin() + 12, unterminatedName.end());
        return builder.build();
    }();

    for (const auto* bad : { &withUnknownTag, &oldVersion, &truncatedValues, &unterminatedName })
    {
        EXPECT_FALSE (isTaggedChunk (bad->data(), (int) bad->size()));
        EXPECT_FALSE (program (*bad).isValid());
        EXPECT_FALSE (bank (*bad).isValid());
    }

    EXPECT_TRUE (isTaggedChunk (TaggedChunkBuilder().build().data(), 12));
}

TEST (LegacyChunk, TaggedRecordsOutsideTheBankOrControllerRangeAreSkipped)
{
    // Programs run from 0 to 99 and controllers from 0 to 129, and legacy parameter 500 has no
    // mapping. A skipped record must not stop the ones after it, so the acceptable controller 129
    // comes last.
    auto chunk = TaggedChunkBuilder()
                     .name (0, "First")
                     .name (5, "Sixth")
                     .name (100, "Beyond")
                     .name (-1, "Before")
                     .values (100, 0.9f)
                     .control (5, 130, 3, 0.0f, 1.0f)
                     .control (5, -5, 3, 0.0f, 1.0f)
                     .control (5, 1, 500, 0.0f, 1.0f)
                     .control (5, 129, 4, 0.0f, 1.0f)
                     .build();

    auto presets = bank (chunk);
    ASSERT_EQ (presets.getNumChildren(), 100);
    EXPECT_EQ (presets.getChild (0)[ids::name].toString(), "First");
    EXPECT_EQ (presets.getChild (5)[ids::name].toString(), "Sixth");
    EXPECT_EQ (presets.getChild (99)[ids::name].toString(), "");
    EXPECT_EQ (valueAt (presets.getChild (99), 0), 0.0f);

    auto controllers = controllersOf (presets.getChild (5));
    ASSERT_EQ (controllers.getNumChildren(), 1);
    EXPECT_EQ (controllers.getChild (0)[ids::tag], juce::var (129));

    auto single = program (TaggedChunkBuilder().control (0, 130, 3, 0.0f, 1.0f).control (0, 0, 3, 0.0f, 1.0f).build());
    ASSERT_EQ (controllersOf (single).getNumChildren(), 1);
    EXPECT_EQ (controllersOf (single).getChild (0)[ids::tag], juce::var (0));
}

TEST (LegacyChunk, NonLegacyDataIsReadAsATree)
{
    auto toBytes = [] (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        auto* data = static_cast<const unsigned char*> (out.getData());
        return Bytes (data, data + out.getDataSize());
    };

    juce::ValueTree anyTree ("whatever", { { "x", 1 } });
    EXPECT_TRUE (program (toBytes (anyTree)).isEquivalentTo (anyTree)) << "returned unchecked";

    auto imported = program (makeRawRecord ("One"));
    juce::ValueTree currentBank (ids::presets);
    // A tree node can have one parent, so a copy is added wherever a preset or bank is needed
    // again.
    currentBank.appendChild (imported.createCopy(), nullptr);
    EXPECT_TRUE (bank (toBytes (currentBank)).isEquivalentTo (currentBank));

    juce::ValueTree state (ids::state, { { ids::version, 0 }, { ids::currentProgramIndex, 0 } });
    state.appendChild (currentBank.createCopy(), nullptr);
    state.appendChild (juce::ValueTree (ids::parameters), nullptr);
    EXPECT_FALSE (bank (toBytes (state)).isValid()) << "a current state has no banks";

    auto olderState = state.createCopy();
    // The index picks a child of banks, so 1 selects the copy of currentBank behind the empty
    // bank0.
    olderState.setProperty ("currentBankIndex", 1, nullptr);
    juce::ValueTree banks ("banks");
    banks.appendChild (juce::ValueTree ("bank0"), nullptr);
    banks.appendChild (currentBank.createCopy(), nullptr);
    olderState.appendChild (banks, nullptr);
    EXPECT_TRUE (bank (toBytes (olderState)).isEquivalentTo (currentBank));

    // 1e300 fits no int, so it must be refused rather than converted to an index.
    olderState.setProperty ("currentBankIndex", 1e300, nullptr);
    EXPECT_FALSE (bank (toBytes (olderState)).isValid());

    // The chosen bank is checked like any other: a junk node holding an empty "preset" is none.
    olderState.setProperty ("currentBankIndex", 0, nullptr);
    // ValueTree handles share their data, so banks still refers to the node inside olderState and
    // the next read sees this change.
    banks.getChild (0).appendChild (juce::ValueTree (ids::preset), nullptr);
    EXPECT_FALSE (bank (toBytes (olderState)).isValid());

    EXPECT_FALSE (bank (Bytes (300, 0x5A)).isValid());
    EXPECT_FALSE (convertVstBankChunk (nullptr, 0).isValid());
    EXPECT_FALSE (convertVstProgramChunk (nullptr, -4).isValid());
}

TEST (LegacyChunk, EmptyProgramIsOneWithinATotalOfOneFromInit)
{
    VelmoraPresetProvider provider;
    auto init = PluginProcessorState::createPreset (provider.getDefaultPreset());
    EXPECT_TRUE (isEmptyProgram (init));

    auto shifted = [&init] (std::initializer_list<std::pair<int, float>> changes)
    {
        auto copy = init.createCopy();
        auto parameters = copy.getChildWithName (ids::parameters);

        for (auto [index, delta] : changes)
        {
            auto parameter = parameters.getChild (index);
            parameter.setProperty (ids::value, (double) ((float) parameter[ids::value] + delta), nullptr);
        }

        return copy;
    };

    // Distances add up without their signs: 0.5 + 0.25 = 0.75 stays within one. The further 0.5
    // makes 1.25, although the signed sum would be just 0.25.
    EXPECT_TRUE (isEmptyProgram (shifted ({ { 3, -0.5f }, { 20, 0.25f } })));
    EXPECT_FALSE (isEmptyProgram (shifted ({ { 3, -0.5f }, { 20, 0.25f }, { 40, 0.5f } })));

    auto allZero = init.createCopy();
    for (auto parameter : allZero.getChildWithName (ids::parameters))
        parameter.setProperty (ids::value, 0.0, nullptr);
    EXPECT_FALSE (isEmptyProgram (allZero));

    // Position 121 counts against 0, not against the instance default.
    auto withExtra = init.createCopy();
    // Measured from 0, this 0.9 passes and the later 1.5 fails. From the instance default of 0.5,
    // the later distance would be just 1.0.
    withExtra.getChildWithName (ids::parameters).appendChild (juce::ValueTree (ids::parameter, { { ids::tag, 121 }, { ids::value, 0.9 } }), nullptr);
    EXPECT_TRUE (isEmptyProgram (withExtra));
    withExtra.getChildWithName (ids::parameters).getChild (121).setProperty (ids::value, 1.5, nullptr);
    EXPECT_FALSE (isEmptyProgram (withExtra));

    auto huge = shifted ({});
    huge.getChildWithName (ids::parameters).getChild (0).setProperty (ids::value, 1e300, nullptr);
    EXPECT_FALSE (isEmptyProgram (huge));
}

TEST (LegacyChunk, ValuesOutsideZeroToOneComeInClampedAndNaNAsTheInitValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    // Legacy 0..4 become indices 0..4; the rest stay in range and must come in untouched.
    // A value a hair below 0 is closer to 0 than JUCE's epsilon for doubles, so JUCE takes
    // it for 0 and would keep it when 0 is set.
    auto record = rawProgramRecord ("Odd", [&] (int i)
                                    { return i == 0 ? nan : i == 1 ? infinity
                                                        : i == 2   ? -infinity
                                                        : i == 3   ? 1.5f
                                                        : i == 4   ? -1.0e-30f
                                                                   : 0.625f; });
    auto fromRaw = program (record);
    ASSERT_TRUE (fromRaw.isValid());
    // NaN has no nearest limit, so it takes the init value of its current index, while infinities
    // go to the limit on their side.
    EXPECT_EQ (valueAt (fromRaw, 0), VelmoraParameterInitValue[0]);
    EXPECT_EQ (valueAt (fromRaw, 1), 1.0f);
    EXPECT_EQ (valueAt (fromRaw, 2), 0.0f);
    EXPECT_EQ (valueAt (fromRaw, 3), 1.0f);
    EXPECT_EQ (valueAt (fromRaw, 4), 0.0f);
    EXPECT_EQ (valueAt (fromRaw, 5), 0.625f);

    // The value -0.5 must become 0 even at index 40, whose init value is 0.5, which tells clamping
    // from defaulting. Both ends of a controller range follow the same rules, each on its own.
    auto tagged = TaggedChunkBuilder()
                      .values (0, -0.5f)
                      .control (0, 7, 96, nan, infinity)
                      .build();

    auto fromTagged = program (tagged);
    ASSERT_TRUE (fromTagged.isValid());
    EXPECT_EQ (valueAt (fromTagged, 40), 0.0f);

    auto entry = controllersOf (fromTagged).getChild (0).getChild (0);
    ASSERT_EQ (entry[ids::tag], juce::var (62));
    EXPECT_EQ ((float) entry[ids::min], VelmoraParameterInitValue[62]);
    EXPECT_EQ ((float) entry[ids::max], 1.0f);

    // A bank, raw or tagged, comes in alike.
    Bytes rawBank;

    for (int k = 0; k < 100; ++k)
    {
        const auto one = rawProgramRecord ("P", [&] (int i)
                                           { return i == 5 ? nan : 2.0f; });
        rawBank.insert (rawBank.end(), one.begin(), one.end());
    }

    rawBank.resize (Vst::rawBankSize, 0);
    auto fromRawBank = bank (rawBank);
    ASSERT_EQ (fromRawBank.getNumChildren(), 100);
    EXPECT_EQ (valueAt (fromRawBank.getChild (99), 5), VelmoraParameterInitValue[5]);
    EXPECT_EQ (valueAt (fromRawBank.getChild (99), 6), 1.0f);
}
