/*
 * Checks how preset files are read back into value trees: which road a path's extension selects,
 * which content loads, and which is refused with an invalid tree. The helpers build a known bank
 * of two programs, turn trees into bytes and wrap those bytes in a legacy container, so a test can
 * compare the tree it put in with the one that comes out. The refusal tests spoil such input and
 * pass it through a file on disk or straight to the in-memory readers. Files go into a temporary
 * folder that is removed when its test ends.
 */
#include "browser/files/PresetFileReader.h"

#include "core/legacy/VstProgram.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace Halvorn
{
namespace
{
namespace ids = StateTreeIds;
using Bytes = std::vector<unsigned char>;

// The first value differs from the 0.25 given to the others, so two programs built here can be
// told apart by content as well as by name. Later tests reach into the midi branch of this tree,
// so the assignment must stay.
juce::ValueTree makeProgram (const juce::String& name, float firstValue)
{
    Vst::Program program;
    program.name = name.toStdString();
    program.values.fill (0.25f);
    program.values[0] = firstValue;
    program.assign (7, 3, 0.0f, 1.0f);
    return Vst::programToValueTree (program);
}

juce::ValueTree makeBank()
{
    juce::ValueTree bank (ids::presets);
    bank.appendChild (makeProgram ("Glass Reed", 0.1f), nullptr);
    bank.appendChild (makeProgram ("Low Tide", 0.9f), nullptr);
    return bank;
}

// The stream owns its buffer and dies on return, so the bytes are copied out into a vector of
// their own.
Bytes toBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    auto* data = static_cast<const unsigned char*> (stream.getData());
    return Bytes (data, data + stream.getDataSize());
}

// Overwrites four bytes in place and checks no bounds: the vector must already reach offset + 4,
// and the text must have at least four characters.
void putWord (Bytes& bytes, size_t offset, const char* text)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = (unsigned char) text[i];
}

// Writes the most significant byte first: the shifts are 24, 16, 8 and 0, so 122 becomes 0, 0, 0,
// 122.
void putWord (Bytes& bytes, size_t offset, uint32_t word)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = (unsigned char) (word >> (24 - 8 * i));
}

/** A legacy container in its opaque chunk form around the given chunk. */
Bytes makeVstFile (bool bank, const Bytes& chunk)
{
    auto headerBytes = bank ? VstFileLayout::bankHeaderBytes : VstFileLayout::programHeaderBytes;
    Bytes file (headerBytes, 0);
    putWord (file, 0, "CcnK");
    // This size leaves out the first 8 bytes, the magic and the size word itself, so it is the
    // rest of the header plus the chunk.
    putWord (file, 4, (uint32_t) (headerBytes - 8 + chunk.size()));
    putWord (file, 8, bank ? "FBCh" : "FPCh");
    putWord (file, 12, 1u);
    putWord (file, 16, "Hvlm");
    putWord (file, 20, 1u);
    putWord (file, 24, bank ? 2u : 122u);
    putWord (file, bank ? VstFileLayout::bankChunkSizeOffset : VstFileLayout::programChunkSizeOffset, (uint32_t) chunk.size());
    // The header had to be full size before the words were put into it; the chunk follows directly
    // after it.
    file.insert (file.end(), chunk.begin(), chunk.end());
    return file;
}

// Two invalid trees count as equivalent in JUCE, so without the validity check a refused file
// could pass as a match for an invalid expectation.
bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return a.isValid() && a.isEquivalentTo (b);
}

class TemporaryFolder
{
public:
    // Runs on an early return from a failed ASSERT as well. The object should not be copied, since
    // the first copy to die would delete the folder under the other.
    ~TemporaryFolder()
    {
        folder.deleteRecursively();
    }

    juce::File write (const juce::String& name, const Bytes& bytes) const
    {
        auto file = folder.getChildFile (name);
        // Given zero bytes, JUCE deletes the file instead of writing an empty one, so the empty
        // cases hand the reader a path with no file behind it.
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    juce::File folder = VelmoraTest::makeUniqueTemporaryFolder ("velmora-preset-files");
};
}

TEST (PresetFileReader, OwnFilesRoundTripThroughTheirWriter)
{
    TemporaryFolder temp;
    auto bank = makeBank();
    // The copy has no parent and leaves the bank with both its programs, so each can be written
    // and compared on its own.
    auto program = bank.getChild (1).createCopy();

    auto bankFile = temp.folder.getChildFile ("Mine.VMBANK");
    auto programFile = temp.folder.getChildFile ("Tide.vmpreset");
    ASSERT_TRUE (PluginState::write (bank, bankFile));
    ASSERT_TRUE (PluginState::write (program, programFile));

    auto bankContent = readPresetFile (bankFile);
    EXPECT_EQ (bankContent.road, PresetFileRoad::bank);
    EXPECT_TRUE (sameTree (bankContent.tree, bank));

    auto programContent = readPresetFile (programFile);
    EXPECT_EQ (programContent.road, PresetFileRoad::program);
    EXPECT_TRUE (sameTree (programContent.tree, program));
}

TEST (PresetFileReader, LegacyContainersAroundKnownTreesLoadThoseTrees)
{
    TemporaryFolder temp;
    auto bank = makeBank();
    auto program = bank.getChild (0).createCopy();

    auto bankContent = readPresetFile (temp.write ("Old.fxb", makeVstFile (true, toBytes (bank))));
    EXPECT_EQ (bankContent.road, PresetFileRoad::vstBank);
    EXPECT_TRUE (sameTree (bankContent.tree, bank));
    // Both programs of makeBank carry a name and changed values, so both indices are expected.
    EXPECT_EQ (bankContent.designed, (std::vector<int>{ 0, 1 }));

    auto programContent = readPresetFile (temp.write ("Old.FXP", makeVstFile (false, toBytes (program))));
    EXPECT_EQ (programContent.road, PresetFileRoad::program);
    EXPECT_TRUE (sameTree (programContent.tree, program));

    // Bytes after the chunk play no part.
    auto padded = makeVstFile (false, toBytes (program));
    // The size word at offset 4 and the chunk size keep their old values, so the extra byte lies
    // beyond what the header accounts for.
    padded.push_back (0x55);
    EXPECT_TRUE (sameTree (readVstProgramFile (padded.data(), padded.size()), program));
}

TEST (PresetFileReader, RoadIsChosenByExtensionInAnyCase)
{
    struct Case
    {
        const char* name;
        PresetFileRoad road;
    };

    // None of these files is created, because the road depends on the path alone. Unknown and
    // missing extensions fall back to the bank road, and in "dir.fxp/file" the extension belongs
    // to the folder, so it does not count.
    for (const auto& c : { Case{ "a.fxp", PresetFileRoad::program }, Case{ "a.VmPreset", PresetFileRoad::program }, Case{ "a.FXB", PresetFileRoad::vstBank }, Case{ "a.vmbank", PresetFileRoad::bank }, Case{ "a.txt", PresetFileRoad::bank }, Case{ "noextension", PresetFileRoad::bank }, Case{ "dir.fxp/file", PresetFileRoad::bank } })
        EXPECT_EQ (getPresetFileRoad (juce::File ("/tmp").getChildFile (c.name)), c.road) << c.name;
}

TEST (PresetFileReader, HostileLegacyContainersAreRefusedWithoutChangingTheFile)
{
    TemporaryFolder temp;
    auto programChunk = toBytes (makeBank().getChild (0));
    auto bankChunk = toBytes (makeBank());

    // The name does more than label a failure: its extension decides which reader gets the bytes.
    std::vector<std::pair<juce::String, Bytes>> files;
    files.push_back ({ "empty.fxb", {} });
    files.push_back ({ "empty.fxp", {} });

    // Cut inside or right after every header field.
    for (bool bank : { false, true })
    {
        auto whole = makeVstFile (bank, bank ? bankChunk : programChunk);
        auto headerBytes = bank ? VstFileLayout::bankHeaderBytes : VstFileLayout::programHeaderBytes;

        // Tries each length below 28, then goes on in steps of 13, and returns to single steps
        // once a cut lands in the last 8 bytes of the header. The bound of headerBytes + 1 allows
        // a cut that keeps one byte of the chunk.
        for (size_t cut = 1; cut <= headerBytes + 1; cut += (cut < 28 || cut > headerBytes - 8) ? 1 : 13)
            files.push_back ({ "cut" + juce::String ((int) cut) + (bank ? ".fxb" : ".fxp"), Bytes (whole.begin(), whole.begin() + (long) cut) });

        auto wrongMagic = whole;
        putWord (wrongMagic, 0, "CcnX");
        files.push_back ({ bank ? "magic.fxb" : "magic.fxp", wrongMagic });

        // The parameter-list kinds are not read.
        auto parameterList = whole;
        putWord (parameterList, 8, bank ? "FxBk" : "FxCk");
        files.push_back ({ bank ? "kind.fxb" : "kind.fxp", parameterList });

        auto sizeOffset = bank ? VstFileLayout::bankChunkSizeOffset : VstFileLayout::programChunkSizeOffset;

        // The first size claims one byte more than the chunk has. The others sit at the edges of
        // 32-bit arithmetic: the largest signed value, the first that turns negative when read as
        // signed, and the largest unsigned one, which would wrap to a small number if the header
        // size were added in 32 bits.
        for (uint32_t size : { (uint32_t) (whole.size() - headerBytes + 1), 0x7fffffffu, 0x80000000u, 0xffffffffu })
        {
            auto lying = whole;
            putWord (lying, sizeOffset, size);
            files.push_back ({ "size" + juce::String::toHexString ((int) size) + (bank ? ".fxb" : ".fxp"), lying });
        }

        // Here the header is consistent with the chunk, so the refusal has to come from reading
        // the chunk as a tree.
        files.push_back ({ bank ? "garbage.fxb" : "garbage.fxp", makeVstFile (bank, Bytes (300, 0xA7)) });
        files.push_back ({ bank ? "nochunk.fxb" : "nochunk.fxp", makeVstFile (bank, {}) });
    }

    // A well-formed bank of no programs, and each container holding the other's tree.
    files.push_back ({ "noprograms.fxb", makeVstFile (true, toBytes (juce::ValueTree (ids::presets))) });
    files.push_back ({ "bankinprogram.fxp", makeVstFile (false, bankChunk) });

    for (const auto& [name, bytes] : files)
    {
        auto file = temp.write (name, bytes);
        EXPECT_FALSE (readPresetFile (file).tree.isValid()) << name;

        juce::MemoryBlock after;
        // For the empty entries there is no file to load, so the block stays at size 0 and still
        // matches.
        file.loadFileAsData (after);
        EXPECT_EQ (after.getSize(), bytes.size()) << name;
    }
}

TEST (PresetFileReader, OwnFilesThatAreNotLoadableAreRefused)
{
    // Builds a new bank on each call, because setProperty changes the tree in place and one case
    // would otherwise leak into the next.
    auto withControllerTag = [] (int tag)
    {
        auto bank = makeBank();
        bank.getChild (1).getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0).setProperty (ids::tag, tag, nullptr);
        return bank;
    };

    // Taking a var lets the same helper store a number or a text as the tag.
    auto withEntryTag = [] (juce::var tag)
    {
        auto bank = makeBank();
        bank.getChild (0).getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0).getChild (0).setProperty (ids::tag, tag, nullptr);
        return bank;
    };

    auto missingName = makeBank();
    missingName.getChild (0).removeProperty (ids::name, nullptr);

    // The control for the cases below: a bank edited in the same way but with tag 130 still loads,
    // so 500 and -1 are refused for their value and not for the edit. Both temporary vectors live
    // until the end of the full expression, so the data pointer stays valid during the call.
    ASSERT_TRUE (readOwnBankFile (toBytes (withControllerTag (130)).data(), toBytes (withControllerTag (130)).size()).isValid());

    struct Case
    {
        const char* what;
        Bytes bytes;
        bool bank;
    };

    const std::vector<Case> cases{
        { "controller tag 500", toBytes (withControllerTag (500)), true },
        { "controller tag -1", toBytes (withControllerTag (-1)), true },
        { "entry tag 122", toBytes (withEntryTag (122)), true },
        { "entry tag as text", toBytes (withEntryTag ("x")), true },
        { "program without name", toBytes (missingName), true },
        { "bank without programs", toBytes (juce::ValueTree (ids::presets)), true },
        { "bank file holding a program", toBytes (makeBank().getChild (0)), true },
        { "program file holding a bank", toBytes (makeBank()), false },
        { "truncated bank", []
          { auto b = toBytes (makeBank()); b.resize (b.size() / 2); return b; }(),
          true },
        { "empty", {}, true },
        { "empty program", {}, false },
    };

    for (const auto& c : cases)
    {
        // An empty vector may return a null data pointer, so the readers have to cope with null
        // and a size of 0.
        auto tree = c.bank ? readOwnBankFile (c.bytes.data(), c.bytes.size()) : readOwnProgramFile (c.bytes.data(), c.bytes.size());
        EXPECT_FALSE (tree.isValid()) << c.what;
    }
}

TEST (PresetFileReader, UnnamedBlankAndDefaultProgramsAreNotDesigned)
{
    Vst::Program untouched;
    Vst::Program named;
    named.name = "Zero Hour";

    juce::ValueTree bank (ids::presets);
    bank.appendChild (makeProgram ("Glass Reed", 0.1f), nullptr);
    bank.appendChild (Vst::programToValueTree (untouched), nullptr);
    bank.appendChild (Vst::programToValueTree (named), nullptr);
    bank.appendChild (makeProgram ("", 0.7f), nullptr);

    // Either a name or a changed value is enough. Program 1 has neither and is left out; program 2
    // has only a name, and program 3 has only values.
    EXPECT_EQ (findDesignedPrograms (bank), (std::vector<int>{ 0, 2, 3 }));

    auto selection = selectPrograms (bank, { 0, 3 });
    ASSERT_EQ (selection.getNumChildren(), 2);
    EXPECT_TRUE (selection.getChild (1).isEquivalentTo (bank.getChild (3)));
    // Comparing trees with == asks whether they are the same object, not whether they are equal.
    // The selection must hold copies, since a tree can have only one parent and the bank has to
    // keep its programs.
    EXPECT_NE (selection.getChild (1), bank.getChild (3));
}

TEST (PresetFileReader, ProgramsWithMoreEntriesThanThereArePlacesForAndOversizedFilesAreRefused)
{
    TemporaryFolder temp;

    // A ValueTree is a handle to shared data, so appending to parameters changes the program that
    // is returned. The loop only adds, so count must not be below the number already there, and
    // each addition is a copy because the first child already has a parent.
    auto withParameters = [] (int count)
    {
        auto program = makeProgram ("Wide", 0.5f);
        auto parameters = program.getChildWithName (ids::parameters);

        while (parameters.getNumChildren() < count)
            parameters.appendChild (parameters.getChild (0).createCopy(), nullptr);

        return program;
    };

    auto withEntries = [] (int count)
    {
        auto program = makeProgram ("Wide", 0.5f);
        auto controller = program.getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0);

        while (controller.getNumChildren() < count)
            controller.appendChild (controller.getChild (0).createCopy(), nullptr);

        return program;
    };

    auto inBank = [] (const juce::ValueTree& program)
    {
        auto bank = makeBank();
        bank.appendChild (program.createCopy(), nullptr);
        return bank;
    };

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool loadable;
    };

    // The limits are 121 parameters in a program and 122 entries in a controller. One more is
    // refused, whether the program stands alone, sits in a bank or is wrapped in a legacy
    // container.
    const std::vector<Case> cases{
        { "121 parameters.vmpreset", toBytes (withParameters (121)), true },
        { "122 parameters.vmpreset", toBytes (withParameters (122)), false },
        { "122 parameters.fxp", makeVstFile (false, toBytes (withParameters (122))), false },
        { "122 parameters.vmbank", toBytes (inBank (withParameters (122))), false },
        { "122 entries.vmpreset", toBytes (withEntries (122)), true },
        { "123 entries.vmpreset", toBytes (withEntries (123)), false },
        { "123 entries.fxb", makeVstFile (true, toBytes (inBank (withEntries (123)))), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readPresetFile (temp.write (c.name, c.bytes)).tree.isValid(), c.loadable) << c.name;

    // A program file padded with a long text to exactly the size limit is read; one byte
    // more and it is refused before it is read.
    auto padded = [] (juce::int64 size)
    {
        auto program = makeProgram ("Long", 0.5f);
        const auto base = (juce::int64) toBytes (program).size();
        Bytes bytes;

        // Corrects the text length until the size fits. With a base of 1000 and a target of 5000
        // the first text has 4000 characters; if storing the property costs 12 bytes more, the
        // result is 5012, the step adds -12, and 3988 characters give exactly 5000. The empty
        // vector makes the first round run, and setProperty replaces the earlier text. The target
        // must leave room for the property beyond the base.
        for (auto infoLength = size - base; (juce::int64) bytes.size() != size; infoLength += size - (juce::int64) bytes.size())
        {
            program.setProperty (ids::info, juce::String::repeatedString ("x", (int) infoLength), nullptr);
            bytes = toBytes (program);
        }

        return bytes;
    };

    EXPECT_TRUE (readPresetFile (temp.write ("Limit.vmpreset", padded (maxProgramFileBytes))).tree.isValid());
    EXPECT_FALSE (readPresetFile (temp.write ("Beyond.vmpreset", padded (maxProgramFileBytes + 1))).tree.isValid());
    // The chunk alone is exactly at the limit, so the header pushes the file over it: the limit
    // applies to the whole file, not to the chunk.
    EXPECT_FALSE (readPresetFile (temp.write ("Beyond.fxp", makeVstFile (false, padded (maxProgramFileBytes)))).tree.isValid());
}
}
