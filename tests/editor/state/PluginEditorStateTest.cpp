/*
 * Checks the one-way link between the processor's state and the copy an editor keeps. A change is
 * made on the processor's state, the drain thread runs what was posted to the audio queue, and the
 * resulting notifications wait until the test dispatches messages; the replica then updates its
 * own tree and informs its listeners. Since the answer arrives later than the call, tests make a
 * change, call settle() and then poll for the result. The last test goes in the opposite direction
 * and expects nothing to cross.
 */
#include "editor/EditorTestUtils.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/threads/GuiCallQueue.h"
#include "editor/menus/MidiLearnMenu.h"
#include "editor/state/PluginEditorState.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using EditorTest::dispatchUntil;

namespace
{
/** A processor-side state on an "Audio" queue drained by its own thread, and the editor's
    copy of it on the message thread, registered the way the window registers it. */
class EditorStateTest : public ::testing::Test
{
protected:
    EditorStateTest()
        : processorState (provider, audio)
        , audioThread (audio)
    {
    }

    // A test that fails early may end without a replica, hence the null check. An attached one has
    // to be taken off the parameters while they still exist.
    ~EditorStateTest() override
    {
        if (replica != nullptr)
            detachReplica();
    }

    void attachReplica()
    {
        // The copy registers itself on the processor's state.
        replica = std::make_unique<PluginEditorState> (processorState, gui);

        for (int i = 0; i < kNumParameters; ++i)
            processorState.getParameterObject (i)->addListener (replica.get(), gui);

        replica->addListener (&listener, gui);
    }

    // Undoes attachReplica() and destroys the replica last, so no parameter is left holding a
    // pointer to it. There must be a replica when this is called.
    void detachReplica()
    {
        replica->removeListener (&listener);

        for (int i = 0; i < kNumParameters; ++i)
            processorState.getParameterObject (i)->removeListener (replica.get());

        replica.reset();
    }

    /** Lets the audio thread run what was posted, then the message thread what it queued. */
    void settle()
    {
        // Work on the audio queue is what fills the message queue, so dispatching first would miss
        // its notifications. The dispatch time is a grace period and no guarantee, which is why
        // tests still poll for results they depend on.
        audioThread.waitForDrain();
        EditorTest::dispatchFor (20);
    }

    bool listenerHeard (const juce::String& event)
    {
        return std::find (listener.events.begin(), listener.events.end(), event) != listener.events.end();
    }

    // The queues are declared before the state and the thread that use them, and so are destroyed
    // after both.
    VelmoraPresetProvider provider;
    vf::GuiCallQueue gui;
    vf::ManualCallQueue audio{ "Audio" };
    PluginProcessorState processorState;
    EditorTest::QueueDrainThread audioThread;
    std::unique_ptr<PluginEditorState> replica;
    EditorTest::RecordingStateListener listener;
};
}

// The replica is first built without attachReplica() and without dispatching messages, so what it
// holds comes from its constructor alone: the programs and index 3 are there, the assignment of
// source 7 is not.
TEST_F (EditorStateTest, Construction_CopiesProgramsAndIndex_MidiMapFillsFromFirstStateChange)
{
    processorState.setCurrentProgramIndex (3);
    processorState.getMidiControl().assign (7, kOscPhase, 0.25f, 0.75f);
    settle();
    ASSERT_EQ (processorState.getCurrentProgramIndex(), 3);

    replica = std::make_unique<PluginEditorState> (processorState, gui);

    EXPECT_EQ (replica->getNumPrograms(), processorState.getNumPrograms());
    EXPECT_EQ (replica->getCurrentProgramIndex(), 3);
    EXPECT_EQ (replica->getNumProgramParameters(), 121);
    EXPECT_EQ (replica->getNumInstanceParameters(), 1);
    EXPECT_EQ (replica->getProgramMetadata (3, "name"), processorState.getProgramMetadata (3, "name"));
    EXPECT_TRUE (PluginState::hasMidiControls (replica->getProgramTree (3)));
    EXPECT_TRUE (MidiLearnMenu::getAssignedSources (replica->getMidiControl(), kOscPhase).empty()) << "the map waits for the first state";

    replica.reset();
    attachReplica();

    ASSERT_TRUE (dispatchUntil ([&]
                                { return MidiLearnMenu::getAssignedSources (replica->getMidiControl(), kOscPhase) == std::vector<int>{ 7 }; }));
    const auto assignment = replica->getMidiControl().getAssignments (7).items[0];
    EXPECT_EQ (assignment.min, 0.25f);
    EXPECT_EQ (assignment.max, 0.75f);
}

TEST_F (EditorStateTest, ProcessorChanges_ReachTheCopyAndItsListeners)
{
    attachReplica();
    settle();
    listener.events.clear();

    processorState.setCurrentProgramIndex (5);
    settle();
    ASSERT_TRUE (dispatchUntil ([&]
                                { return replica->getCurrentProgramIndex() == 5; }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return listenerHeard ("current 5"); }));

    processorState.setProgramMetadata (2, "name", "Renamed");
    settle();
    EXPECT_TRUE (dispatchUntil ([&]
                                { return replica->getProgramMetadata (2, "name") == "Renamed"; }));
    EXPECT_TRUE (dispatchUntil ([&]
                                { return listenerHeard ("metadata 2 name Renamed"); }));

    // Program 4 is overwritten with a renamed copy of program 7. The call goes through the audio
    // queue, so the drain thread runs it and not the test.
    auto program = processorState.copyProgramTree (7);
    program.setProperty ("name", "Replaced", nullptr);
    audio.call (&PluginState::setProgramTree, static_cast<PluginState*> (&processorState), 4, program);
    settle();
    ASSERT_TRUE (dispatchUntil ([&]
                                { return listenerHeard ("program 4"); }));
    EXPECT_EQ (replica->getProgramMetadata (4, "name"), "Replaced");
    // Comparing ValueTrees asks whether both refer to the same node, not whether their contents
    // match.
    EXPECT_NE (listener.lastProgram, program) << "listeners of the copy get a tree of its own";
}

TEST_F (EditorStateTest, ParameterValues_ReachTheTreeWithoutTellingListeners)
{
    attachReplica();
    settle();
    listener.events.clear();

    // Both numbers are exact in binary, so they can be compared with == later. The first belongs
    // to the current program, the second is an instance value held apart from the programs.
    processorState.getParameterObject (kOscPhase)->setValue (0.625f);
    processorState.getParameterObject (kMasterLevel)->setValue (0.125f);
    settle();

    ASSERT_TRUE (dispatchUntil ([&]
                                { return replica->getStoredInstanceParameterValue (0) == 0.125f; }));
    const int current = replica->getCurrentProgramIndex();
    EXPECT_EQ (replica->getProgramParameterValue (current, kOscPhase), 0.625f);
    EXPECT_TRUE (listener.events.empty());
}

TEST_F (EditorStateTest, StateRestore_CopyNeverSharesANodeWithTheProcessor)
{
    attachReplica();
    settle();
    listener.events.clear();

    auto restored = PluginProcessorState::createState (provider);
    restored.setProperty ("currentProgramIndex", 11, nullptr);
    restored.getChildWithName ("presets").getChild (11).setProperty ("name", "Restored", nullptr);
    // The test keeps its own handle on this tree, to compare its nodes later with those the copy
    // holds.
    processorState.setState (restored);
    settle();

    ASSERT_TRUE (dispatchUntil ([&]
                                { return replica->getCurrentProgramIndex() == 11; }));
    EXPECT_EQ (replica->getProgramMetadata (11, "name"), "Restored");
    EXPECT_TRUE (dispatchUntil ([&]
                                { return listenerHeard ("state"); }));

    // Every program node the copy or its listeners hold is a node of their own.
    for (int i = 0; i < replica->getNumPrograms(); ++i)
        ASSERT_NE (replica->getProgramTree (i), restored.getChildWithName ("presets").getChild (i));

    EXPECT_NE (listener.lastState, restored);
}

TEST_F (EditorStateTest, ChangesToTheCopy_NeverReachTheProcessor)
{
    attachReplica();
    settle();
    const auto nameBefore = processorState.getProgramMetadata (0, "name");

    replica->setProgramMetadata (0, "name", "Only here");
    replica->setCurrentProgramIndex (9);
    replica->getMidiControl().assign (3, kOscMod, 0.0f, 1.0f);
    // Gives a stray notification time to reach the processor before the checks below.
    settle();

    EXPECT_EQ (replica->getProgramMetadata (0, "name"), "Only here");
    EXPECT_EQ (processorState.getProgramMetadata (0, "name"), nameBefore);
    EXPECT_EQ (processorState.getCurrentProgramIndex(), 0);
    EXPECT_EQ (processorState.getMidiControl().getAssignments (3).count, 0);
}
