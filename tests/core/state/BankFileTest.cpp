/*
 * Writes program banks to disk, reads them back and checks the round trip, the files that must be
 * refused and what survives a failed write. Trees come from makeBank, and the fixture gives each
 * test a folder of its own, so counting its entries reveals leftover temporary files. The last
 * test changes the file size limit and signal handling of the whole process, so both are put back
 * before its results are checked.
 */
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Halvorn;
namespace ids = Halvorn::StateTreeIds;

namespace
{
// Zero programs give a bare root, which the round-trip test expects to be accepted as a bank.
juce::ValueTree makeBank (int numPrograms)
{
    juce::ValueTree bank (ids::presets);

    for (int i = 0; i < numPrograms; ++i)
    {
        juce::ValueTree preset (ids::preset, { { ids::name, "Program " + juce::String (i) }, { ids::category, "Pad" }, { ids::author, "" }, { ids::url, "" }, { ids::info, "" } });
        juce::ValueTree midi (ids::midi);
        midi.appendChild (juce::ValueTree (ids::controllers), nullptr);
        preset.appendChild (midi, nullptr);

        juce::ValueTree parameters (ids::parameters);

        // Values run from 0 to 120 / 121, each rounded to float before it is widened to double.
        for (int k = 0; k < 121; ++k)
            parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, k }, { ids::value, (double) (float) (k / 121.0f) } }), nullptr);

        preset.appendChild (parameters, nullptr);
        bank.appendChild (preset, nullptr);
    }

    return bank;
}

class BankFileTest : public ::testing::Test
{
protected:
    // Supplies only an unused path. It must stay declared before folder, whose initializer reads
    // it.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // The folder usually still holds files, and a plain delete would not remove a non-empty
        // directory.
        folder.deleteRecursively();
    }
};
}

TEST_F (BankFileTest, WrittenBankReadsBackEqual)
{
    auto file = folder.getChildFile ("bank.vmbank");

    // The empty bank goes over the three-program file, so the second pass also replaces existing
    // content.
    for (int numPrograms : { 3, 0 })
    {
        auto bank = makeBank (numPrograms);
        ASSERT_TRUE (PluginState::write (bank, file));

        auto readBack = PluginState::readAndCheckBankTree (file);
        ASSERT_TRUE (readBack.isValid()) << numPrograms;
        EXPECT_TRUE (readBack.isEquivalentTo (bank)) << numPrograms;
    }
}

TEST_F (BankFileTest, OverwritingALongerFileLeavesNoTraceOfIt)
{
    auto file = folder.getChildFile ("bank.vmbank");
    ASSERT_TRUE (PluginState::write (makeBank (20), file));

    auto small = makeBank (1);
    // Streaming the same tree to memory gives the exact bytes expected on disk, so even leftovers
    // after the end of a readable tree would show.
    juce::MemoryOutputStream expected;
    small.writeToStream (expected);

    ASSERT_TRUE (PluginState::write (small, file));

    juce::MemoryBlock onDisk;
    file.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, expected.getMemoryBlock());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left behind";
}

TEST_F (BankFileTest, OnlyAPresetsRootReadsAsABank)
{
    struct Case
    {
        const char* what;
        juce::ValueTree tree;
    };

    // Each entry is a well-formed tree that can be written, so the refusal has to come from the
    // check on reading. The last one has the right root but a program with no content.
    const Case foreignRoots[]{
        { "preset", makeBank (1).getChild (0).createCopy() },
        { "state", juce::ValueTree (ids::state) },
        { "presetsX", juce::ValueTree ("presetsX") },
        { "presets, invalid program", []
          { juce::ValueTree bank (ids::presets); bank.appendChild (juce::ValueTree (ids::preset), nullptr); return bank; }() },
    };

    for (const auto& c : foreignRoots)
    {
        auto file = folder.getChildFile ("foreign.vmbank");
        ASSERT_TRUE (PluginState::write (c.tree, file));
        EXPECT_FALSE (PluginState::readAndCheckBankTree (file).isValid()) << c.what;
    }

    auto empty = folder.getChildFile ("empty.vmbank");
    ASSERT_TRUE (empty.create());
    EXPECT_FALSE (PluginState::readAndCheckBankTree (empty).isValid());
    EXPECT_FALSE (PluginState::readAndCheckBankTree (folder.getChildFile ("missing.vmbank")).isValid());

    auto truncated = folder.getChildFile ("truncated.vmbank");
    juce::MemoryOutputStream full;
    makeBank (2).writeToStream (full);
    // Only the last byte is missing, so nearly all of the tree is still there to be read.
    ASSERT_TRUE (truncated.replaceWithData (full.getData(), full.getDataSize() - 1));
    EXPECT_FALSE (PluginState::readAndCheckBankTree (truncated).isValid());
}

TEST_F (BankFileTest, FailedWriteReportsFailureAndKeepsTheOldFile)
{
    // A plain file stands where the parent folder should be, so the target cannot be created.
    auto notAFolder = folder.getChildFile ("plain");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_FALSE (PluginState::write (makeBank (1), notAFolder.getChildFile ("bank.vmbank")));

    // A non-empty folder occupies the target path, and the file inside shows whether the failed
    // write disturbed it.
    auto folderInTheWay = folder.getChildFile ("taken.vmbank");
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").create());
    EXPECT_FALSE (PluginState::write (makeBank (1), folderInTheWay));
    EXPECT_TRUE (folderInTheWay.getChildFile ("inside").existsAsFile());

    // Running out of space part-way: a file size limit stands in for a full disk.
    auto file = folder.getChildFile ("bank.vmbank");
    auto oldBank = makeBank (1);
    ASSERT_TRUE (PluginState::write (oldBank, file));

    rlimit saved{};
    getrlimit (RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The old one-program bank fits with 100 bytes to spare, while thirty programs do not, so the
    // write fails part-way. Only the soft limit is lowered, which allows it to be raised again.
    limited.rlim_cur = (rlim_t) file.getSize() + 100;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    auto written = PluginState::write (makeBank (30), file);

    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (written);
    EXPECT_TRUE (PluginState::readAndCheckBankTree (file).isEquivalentTo (oldBank));
    // The three entries are plain, taken.vmbank and bank.vmbank; the search is not recursive, so
    // the file inside the folder is not counted.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3) << "no temporary file left behind";
}
