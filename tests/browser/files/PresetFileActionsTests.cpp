// The load, import and export roads, with a recording stand-in for the plug-in and the
// editor's real alert dialog in a window under the X server.

#include "browser/BrowserTestUtils.h"

#include "browser/files/PresetFileActions.h"
#include "browser/files/PresetFileReader.h"
#include "core/legacy/VstProgram.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"
#include "core/threads/ManualCallQueue.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using namespace Halvorn::Testing;

namespace
{
namespace ids = StateTreeIds;

// Fills the values with 0.3 so that the program differs from a default-constructed one, which the
// legacy bank test uses as its undesigned program.
juce::ValueTree makeProgram (const juce::String& name)
{
    Vst::Program program;
    program.name = name.toStdString();
    program.values.fill (0.3f);
    return Vst::programToValueTree (program);
}

/** Records every request instead of posting it to a processor. */
struct RecordingHost : PresetFileHost
{
    RecordingHost()
    {
        window.addChildComponent (alert);
    }

    void appendAndSelectProgram (juce::ValueTree program) override
    {
        programs.add (program);
    }
    void loadBank (juce::ValueTree bank, bool append) override
    {
        // Both arrays grow together, so the same index in "banks" and "appended" belongs to one
        // request.
        banks.add (bank);
        appended.add (append);
    }
    void enterBusyState() override
    {
        ++busy;
    }
    void setCurrentDirectorySetting (const juce::String& folder) override
    {
        directory = folder;
    }
    AlertPopup& getAlert() override
    {
        return alert;
    }
    vf::CallQueue& getWorkerQueue() override
    {
        return worker;
    }

    // Leaves the directory out on purpose: the folder is remembered even for a file that turns out
    // to be unusable, and that is checked separately.
    bool nothingPosted() const
    {
        return programs.isEmpty() && banks.isEmpty() && busy == 0;
    }

    TestWindow window;
    AlertPopup alert;
    // Takes the file writes. Tests call synchronize() on it before they look at the disk, so no
    // real worker thread has to be waited for.
    vf::ManualCallQueue worker{ "Worker" };
    juce::Array<juce::ValueTree> programs, banks;
    juce::Array<bool> appended;
    int busy = 0;
    juce::String directory;
};

struct TemporaryFolder
{
    ~TemporaryFolder()
    {
        // Lifts the write protection first, through the whole tree, because the export test makes
        // the folder read-only and can return early. The deletion could fail otherwise.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    juce::File folder = VelmoraTest::makeUniqueTemporaryFolder ("velmora-preset-actions");
};

// Wraps a bank's value tree in the older bank format: the header with its tags, zeros up to the
// chunk size field, the size, then the tree's bytes. Numbers are big-endian, as the format
// demands.
juce::MemoryBlock legacyBankFile (const juce::ValueTree& bank)
{
    juce::MemoryOutputStream chunk;
    bank.writeToStream (chunk);

    juce::MemoryOutputStream file;
    file.write ("CcnK", 4);
    // The size leaves out the first tag and this field itself, eight bytes together. A chunk of
    // 100 bytes thus gives bankHeaderBytes + 92.
    file.writeIntBigEndian ((int) (VstFileLayout::bankHeaderBytes - 8 + chunk.getDataSize()));
    file.write ("FBCh", 4);

    // Starts at 12 because three fields of four bytes are already written. The fields skipped here
    // stay zero.
    for (int i = 12; i < (int) VstFileLayout::bankChunkSizeOffset; ++i)
        file.writeByte (0);

    file.writeIntBigEndian ((int) chunk.getDataSize());
    file.write (chunk.getData(), chunk.getDataSize());
    return file.getMemoryBlock();
}
}

TEST (PresetFileActions, UnusableFilesShowOneAlertAndPostNothing)
{
    TemporaryFolder temp;
    auto empty = temp.folder.getChildFile ("Empty.fxb");
    empty.create();
    // A well-formed bank without a single program is refused like a damaged file.
    auto hollow = temp.folder.getChildFile ("Hollow.vmbank");
    ASSERT_TRUE (PluginState::write (juce::ValueTree (ids::presets), hollow));
    auto wrongRoot = temp.folder.getChildFile ("Bank.vmpreset");
    // Valid content under the wrong extension: a tree of the bank type in a preset file.
    ASSERT_TRUE (PluginState::write (juce::ValueTree (ids::presets), wrongRoot));

    // A program with a value more than there are parameters, and a file far larger than any
    // program: a hostile preset is refused like any broken one.
    auto wide = makeProgram ("Wide");
    auto parameters = wide.getChildWithName (ids::parameters);
    parameters.appendChild (parameters.getChild (0).createCopy(), nullptr);
    auto hostile = temp.folder.getChildFile ("Hostile.vmpreset");
    ASSERT_TRUE (PluginState::write (wide, hostile));

    auto huge = temp.folder.getChildFile ("Huge.vmpreset");
    // One byte over the limit, so this also pins down where the limit lies.
    juce::MemoryBlock hugeBytes ((size_t) maxProgramFileBytes + 1, true);
    // Seven bytes are "preset" and its closing zero, which is how juce::ValueTree begins a stored
    // tree of that type. The file therefore does not look wrong from its first bytes.
    hugeBytes.copyFrom ("preset", 0, 7);
    ASSERT_TRUE (huge.replaceWithData (hugeBytes.getData(), hugeBytes.getSize()));

    for (auto& file : { empty, hollow, wrongRoot, hostile, huge })
    {
        // A new host for each file, so an alert or a request left by one cannot pass for the
        // result of the next.
        RecordingHost host;
        LoadPresets (host, false).load (file);
        EXPECT_EQ (host.alert.getMessageLabel().getText(), PresetFileTexts::unusableFileMessage) << file.getFileName();
        EXPECT_TRUE (host.nothingPosted());
        EXPECT_EQ (host.directory, temp.folder.getFullPathName());
    }

    RecordingHost host;
    LoadPresets (host, true).load (temp.folder.getChildFile ("Gone.vmbank"));
    EXPECT_EQ (host.alert.getMessageLabel().getText(), PresetFileTexts::missingFileMessage);
    EXPECT_TRUE (host.nothingPosted());
    // A missing file leaves the directory setting alone, unlike the unusable files above, whose
    // folder does exist.
    EXPECT_TRUE (host.directory.isEmpty());
}

TEST (PresetFileActions, EachPresetBecomesItsOwnAppendAndSelectRequest)
{
    TemporaryFolder temp;
    auto file = temp.folder.getChildFile ("Reed.VMPRESET");
    ASSERT_TRUE (PluginState::write (makeProgram ("Reed"), file));

    RecordingHost host;
    LoadPresets load (host, false);
    load.load (file);
    // The same file again through the same loader: two requests are expected, so repeats are not
    // merged. The upper-case extension is accepted as well.
    load.load (file);

    ASSERT_EQ (host.programs.size(), 2);
    EXPECT_EQ (host.programs[0][ids::name].toString(), "Reed");
    EXPECT_TRUE (host.banks.isEmpty());
    EXPECT_EQ (host.busy, 0);
}

TEST (PresetFileActions, BanksAreNamedAndLoadedInTheBusyState)
{
    TemporaryFolder temp;
    juce::ValueTree bank (ids::presets);
    bank.appendChild (makeProgram ("One"), nullptr);
    bank.appendChild (makeProgram ("Two"), nullptr);
    auto file = temp.folder.getChildFile ("Evening.vmbank");
    ASSERT_TRUE (PluginState::write (bank, file));

    RecordingHost host;
    LoadPresets (host, true).load (file);

    ASSERT_EQ (host.banks.size(), 1);
    // The tree was written without a name; "Evening" comes from the file's name without its
    // extension.
    EXPECT_EQ (host.banks[0][ids::name].toString(), "Evening");
    EXPECT_EQ (host.banks[0].getNumChildren(), 2);
    // The flag given to LoadPresets reaches the host unchanged as its append argument.
    EXPECT_TRUE (host.appended[0]);
    EXPECT_EQ (host.busy, 1);
}

TEST (PresetFileActions, LegacyBankWithUndesignedProgramsAsksFirst)
{
    TemporaryFolder temp;
    // Left as constructed, which makes it the one program of three that counts as undesigned.
    Vst::Program untouched;
    juce::ValueTree bank (ids::presets);
    bank.appendChild (makeProgram ("Lead"), nullptr);
    bank.appendChild (Vst::programToValueTree (untouched), nullptr);
    bank.appendChild (makeProgram ("Pad"), nullptr);

    auto file = temp.folder.getChildFile ("Old.fxb");
    ASSERT_TRUE (file.replaceWithData (legacyBankFile (bank).getData(), legacyBankFile (bank).getSize()));

    // Tag 0 presses the first button and loads the 2 designed programs, so "Pad" moves up to index
    // 1. Tag 1 presses the second and loads all 3, with the nameless untouched program at index 1.
    for (int tag : { 0, 1 })
    {
        RecordingHost host;
        LoadPresets (host, false).load (file);
        // Neither the bank nor the busy state is posted before the user answers.
        EXPECT_TRUE (host.nothingPosted());
        ASSERT_TRUE (host.alert.isShown());
        EXPECT_TRUE (host.alert.getMessageLabel().getText().startsWith ("The bank contains 3 presets. Only 2 of the presets"));
        EXPECT_TRUE (host.alert.getMessageLabel().getText().contains ("load all 3 presets"));

        pumpMessages (300);
        clickOn (tag == 0 ? host.alert.getFirstButton() : host.alert.getSecondButton());

        ASSERT_EQ (host.banks.size(), 1);
        EXPECT_EQ (host.banks[0].getNumChildren(), tag == 0 ? 2 : 3);
        EXPECT_EQ (host.banks[0].getChild (1)[ids::name].toString(), tag == 0 ? "Pad" : "");
        EXPECT_EQ (host.banks[0][ids::name].toString(), "Old");
        EXPECT_EQ (host.busy, 1);
    }
}

TEST (PresetFileActions, ExportAsksBeforeReplacingAndReportsAFailedWrite)
{
    TemporaryFolder temp;
    auto program = makeProgram ("Bell");

    EXPECT_EQ (SavePresets::getTargetFile (temp.folder.getChildFile ("Bell"), program).getFileName(), "Bell.vmpreset");
    // The extension is added, not exchanged: "Bell.v2" keeps its ".v2". A matching one is
    // recognised in any case and left as typed, and the tree's type decides between preset and
    // bank.
    EXPECT_EQ (SavePresets::getTargetFile (temp.folder.getChildFile ("Bell.v2"), program).getFileName(), "Bell.v2.vmpreset");
    EXPECT_EQ (SavePresets::getTargetFile (temp.folder.getChildFile ("Bell.VMPRESET"), program).getFileName(), "Bell.VMPRESET");
    EXPECT_EQ (SavePresets::getTargetFile (temp.folder.getChildFile ("All"), juce::ValueTree (ids::presets)).getFileName(), "All.vmbank");

    auto existing = temp.folder.getChildFile ("Bell.vmpreset");
    existing.replaceWithText ("old");

    RecordingHost host;
    CustomFileBrowser browser (CustomFileBrowser::saveFlags, existing);
    SavePresets save (host, program);
    save.handle (browser);

    // Nothing is written before the user agrees.
    EXPECT_EQ (host.alert.getFirstButton().getButtonText(), "Replace");
    // Runs whatever is queued, so a write queued too early would show up in the next check.
    host.worker.synchronize();
    EXPECT_EQ (existing.loadFileAsString(), "old");

    pumpMessages (300);
    clickOn (host.alert.getFirstButton());
    host.worker.synchronize();
    juce::MemoryBlock written;
    existing.loadFileAsData (written);
    EXPECT_TRUE (readOwnProgramFile (written.getData(), written.getSize()).isEquivalentTo (program));

    // A target that cannot be written, its folder being a file: the failure comes back
    // to the message thread as an alert.
    pumpMessages (400);
    auto plain = temp.folder.getChildFile ("plain");
    plain.replaceWithText ("not a folder");
    // Calls the write directly, without the question about replacing, since only the failure
    // matters here.
    SavePresets::queueWrite (host.worker, program, plain.getChildFile ("Bell.vmpreset"), host.alert);
    host.worker.synchronize();
    // The button's text tells this alert from the "Replace" question shown earlier by the same
    // component.
    EXPECT_TRUE (pumpUntil ([&host]
                            { return host.alert.isShown() && host.alert.getFirstButton().getButtonText() == PresetFileTexts::dismiss; }));

    // A read-only folder keeps the old file (checked only where the user's rights
    // honour read-only folders; an administrator writes anyway).
    temp.folder.setReadOnly (true, false);

    if (temp.folder.getChildFile ("probe").create().wasOk())
        return;

    // A different program, so that an overwritten file would no longer match "Bell" in the last
    // check.
    SavePresets::queueWrite (host.worker, makeProgram ("Other"), existing, host.alert);
    host.worker.synchronize();
    existing.loadFileAsData (written);
    EXPECT_TRUE (readOwnProgramFile (written.getData(), written.getSize()).isEquivalentTo (program));
}
