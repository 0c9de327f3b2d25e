/*
 * Checks how UserDataManager keeps the editor's current directory in a settings file. Tests call
 * load() first, may change the folder, then call save(), and look at the result from two sides:
 * through the manager's getters and through the tree read back from disk. The dirty flag links
 * these steps: it is expected to rise when load() finds no usable file in the folder and falls
 * back to the home folder, or when the folder really changes, and to drop on save().
 */
#include "editor/settings/UserDataManager.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace
{
/** A settings folder of its own for every test. */
class SettingsFileTest : public ::testing::Test
{
protected:
    ~SettingsFileTest() override
    {
        folder.deleteRecursively();
    }

    // The path ends in a separator, the form in which these tests hand a settings folder to
    // load().
    juce::String folderText() const
    {
        return folder.getFullPathName() + juce::File::getSeparatorString();
    }

    juce::File settingsFile() const
    {
        return folder.getChildFile ("editor.data");
    }

    void writeSettings (const juce::ValueTree& tree)
    {
        juce::FileOutputStream out (settingsFile());
        // A FileOutputStream opens an existing file at its end, so without the rewind and the
        // truncation a second tree would land behind the first and readSettings() would still see
        // the old one.
        out.setPosition (0);
        out.truncate();
        tree.writeToStream (out);
    }

    juce::ValueTree readSettings() const
    {
        juce::FileInputStream in (settingsFile());
        return juce::ValueTree::readFromStream (in);
    }

    juce::File folder = VelmoraTest::makeUniqueTemporaryFolder ("velmora-settings");
    juce::File home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
};
}

TEST_F (SettingsFileTest, FirstStart_HomeFolderIsTheSetting_WrittenOnSave)
{
    UserDataManager settings;
    settings.load (folderText());

    EXPECT_EQ (settings.getCurrentDirectory(), home);
    EXPECT_TRUE (settings.isDirty());
    EXPECT_FALSE (settingsFile().exists()) << "nothing is written before an editor closes";

    EXPECT_TRUE (settings.save());
    EXPECT_FALSE (settings.isDirty());

    const auto stored = readSettings();
    EXPECT_EQ (stored.getType().toString(), "editor");
    EXPECT_EQ (stored["currentDirectory"].toString(), home.getFullPathName());
}

TEST_F (SettingsFileTest, SameFolderAgain_ChangesAndWritesNothing)
{
    UserDataManager settings;
    settings.load (folderText());
    settings.save();
    // With the file gone, a save that writes can be told from one that skips: only the first
    // brings the file back.
    settingsFile().deleteFile();

    settings.setCurrentDirectory (home);
    EXPECT_FALSE (settings.isDirty());
    settings.save();
    EXPECT_FALSE (settingsFile().exists());

    settings.setCurrentDirectory (folder);
    EXPECT_TRUE (settings.isDirty());
    settings.save();
    EXPECT_EQ (readSettings()["currentDirectory"].toString(), folder.getFullPathName());
}

// The foreign type name, the extra property and the child all have to survive a load and save that
// change nothing but currentDirectory.
TEST_F (SettingsFileTest, StoredTree_IsUsedWhateverItsTypeAndWrittenBackWhole)
{
    juce::ValueTree foreign ("somethingElse");
    foreign.setProperty ("currentDirectory", folder.getFullPathName(), nullptr);
    foreign.setProperty ("kept", 42, nullptr);
    foreign.appendChild (juce::ValueTree ("child"), nullptr);
    writeSettings (foreign);

    UserDataManager settings;
    settings.load (folderText());
    EXPECT_EQ (settings.getCurrentDirectory(), folder);
    EXPECT_FALSE (settings.isDirty());

    settings.setCurrentDirectory (home);
    settings.save();

    const auto stored = readSettings();
    EXPECT_EQ (stored.getType().toString(), "somethingElse");
    EXPECT_EQ ((int) stored["kept"], 42);
    EXPECT_EQ (stored.getNumChildren(), 1);
    EXPECT_EQ (stored["currentDirectory"].toString(), home.getFullPathName());
}

TEST_F (SettingsFileTest, UnusableContent_GivesTheDefaultSettings)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
        juce::String storedFolder;
    };

    juce::ValueTree stale ("editor");
    // An absolute path inside the test folder, to a child that is never created.
    stale.setProperty ("currentDirectory", folder.getChildFile ("gone").getFullPathName(), nullptr);
    juce::MemoryOutputStream staleBytes;
    stale.writeToStream (staleBytes);
    juce::ValueTree relative ("editor");
    relative.setProperty ("currentDirectory", "not/absolute", nullptr);
    juce::MemoryOutputStream relativeBytes;
    relative.writeToStream (relativeBytes);
    auto truncated = staleBytes.getMemoryBlock();
    truncated.setSize (truncated.getSize() / 2);

    const Case cases[] = {
        { "empty file", {}, {} },
        { "not a tree", juce::MemoryBlock ("hello, world", 12), {} },
        { "truncated tree", truncated, {} },
        { "folder that no longer exists", staleBytes.getMemoryBlock(), {} },
        { "relative path", relativeBytes.getMemoryBlock(), {} },
    };

    for (const auto& c : cases)
    {
        settingsFile().replaceWithData (c.content.getData(), c.content.getSize());
        UserDataManager settings;
        settings.load (folderText());
        EXPECT_EQ (settings.getCurrentDirectory(), home) << c.what;
        // The flag shows that the default is waiting to be saved and does not merely stand in for
        // the unusable content.
        EXPECT_TRUE (settings.isDirty()) << c.what;
    }
}

TEST_F (SettingsFileTest, NoSettingsFolder_SettingLivesInMemoryOnly)
{
    UserDataManager settings;
    // An empty path means there is no file: save() reports success although it writes nothing, and
    // the changed folder stays readable from the manager.
    settings.load ({});

    EXPECT_TRUE (settings.getPath().isEmpty());
    EXPECT_EQ (settings.getCurrentDirectory(), home);
    settings.setCurrentDirectory (folder);
    EXPECT_TRUE (settings.save());
    EXPECT_EQ (settings.getCurrentDirectory(), folder);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsFileTest, FailedWrite_IsReportedAndLeavesNoPartialFile)
{
    UserDataManager settings;
    settings.load (folderText());

    // A folder in the settings file's place cannot be replaced by a file.
    settingsFile().createDirectory();
    settingsFile().getChildFile ("inside").replaceWithText ("x");

    EXPECT_FALSE (settings.save());
    // The flag drops even though the write failed, so a caller learns of the failure from the
    // return value of save() and not from isDirty().
    EXPECT_FALSE (settings.isDirty());
    EXPECT_TRUE (settingsFile().isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file is left behind";
}
