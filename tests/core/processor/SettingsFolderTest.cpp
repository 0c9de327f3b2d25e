/*
 * Checks what the processor does with its settings folder while it is being constructed. Each test
 * makes a temporary home before the processor, since the folder is made and a default.vmbank in it
 * is read during construction. The last test depends on state shared by the whole process: the
 * count of posted warnings and the two atomics filled by its presenter.
 */
#include "ProcessorTestUtils.h"

#include "core/processor/SettingsFolder.h"
#include "core/state/StateTreeIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace Halvorn;
using VelmoraTest::ScopedTemporaryHome;
namespace ids = Halvorn::StateTreeIds;

namespace
{
// What the test's presenter saw: how often it ran, and whether on the message thread.
std::atomic<int> warningsShown{ 0 };
std::atomic<bool> shownOnMessageThread{ false };

void recordWarning()
{
    ++warningsShown;
    shownOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
}

// Programs are dropped from the end, so the first numPrograms remain. A ValueTree is a counted
// reference, so the returned bank outlives the harness it came from.
juce::ValueTree smallBank (int numPrograms)
{
    VelmoraTest::ProcessorHarness source;
    auto bank = source.processor->state.getBankTree();

    while (bank.getNumChildren() > numPrograms)
        bank.removeChild (bank.getNumChildren() - 1, nullptr);

    return bank;
}
}

TEST (SettingsFolder, IsMadeUnderTheApplicationDataFolder)
{
    ScopedTemporaryHome home;
    VelmoraAudioProcessor processor;

    EXPECT_TRUE (home.getSettingsFolder().isDirectory());
    EXPECT_EQ (processor.userDataFolder, home.getSettingsFolder().getFullPathName() + "/");
    EXPECT_EQ (processor.state.getNumPrograms(), 254);
}

TEST (SettingsFolder, ADefaultBankReplacesTheFactoryBankUnlessItIsEmptyOrBroken)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> write;
        int expectedPrograms;
    };

    const Case cases[] = {
        { "a bank of three", [] (const juce::File& f)
          { PluginState::write (smallBank (3), f); },
          3 },
        { "an empty bank", [] (const juce::File& f)
          { PluginState::write (juce::ValueTree (ids::presets), f); },
          254 },
        { "garbage", [] (const juce::File& f)
          { f.replaceWithText ("not a bank"); },
          254 },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        // No processor exists yet to make the folder, and the bank file needs it in place.
        home.getSettingsFolder().createDirectory();
        c.write (home.getSettingsFolder().getChildFile ("default.vmbank"));

        VelmoraAudioProcessor processor;
        EXPECT_EQ (processor.state.getNumPrograms(), c.expectedPrograms) << c.what;
        EXPECT_EQ (processor.state.getCurrentProgramIndex(), 0) << c.what;
    }
}

TEST (SettingsFolder, AFileInTheWaySurvivesAndOneWarningIsShownWithoutBlocking)
{
    // The count belongs to the process, so a warning posted earlier would make the expected total
    // of 1 below meaningless.
    ASSERT_EQ (SettingsFolder::getNumWarningsPosted(), 0) << "another test already made the warning appear";

    ScopedTemporaryHome home;
    const auto inTheWay = home.getSettingsFolder();
    // Creates the parent alone, which leaves the folder's own name free for a plain file.
    inTheWay.getParentDirectory().createDirectory();
    ASSERT_TRUE (inTheWay.replaceWithText ("the user's own data"));

    SettingsFolder::setWarningPresenter (&recordWarning);

    {
        // The constructor returns without anyone answering a box.
        VelmoraAudioProcessor first;
        EXPECT_TRUE (first.userDataFolder.isEmpty());
        EXPECT_EQ (first.state.getNumPrograms(), 254);
        // Still 0 because the message loop has not run since construction.
        EXPECT_EQ (warningsShown.load(), 0);

        // Meets the same obstacle again, yet the count checked below stays at 1.
        VelmoraAudioProcessor second;
        EXPECT_TRUE (second.userDataFolder.isEmpty());
    }

    EXPECT_TRUE (inTheWay.existsAsFile());
    EXPECT_EQ (inTheWay.loadFileAsString(), "the user's own data");
    EXPECT_EQ (SettingsFolder::getNumWarningsPosted(), 1);

    // The warning is shown once the message thread gets to it, once for the whole process.
    VelmoraTest::ProcessorHarness::runMessageLoop (100);
    EXPECT_EQ (warningsShown.load(), 1);
    EXPECT_TRUE (shownOnMessageThread.load());
    SettingsFolder::setWarningPresenter (nullptr);
}
