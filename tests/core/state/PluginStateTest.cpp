/*
 * Drives a PluginState from the test thread and checks its tree, its selection, its controller map
 * and the events its listeners hear. Small builders make banks and states with known names and
 * values, and the fixture puts one such state on a hand-run "Audio" queue with a recording
 * listener on a second queue, "Gui". A test edits the state, calls heard() to run both queues in
 * order, and compares the collected events and the tree with what it expects. The later tests push
 * the state to its size limits, write it out and read it back, and hand it banks and programs
 * prepared on other threads.
 */
#include "core/threads/ManualCallQueue.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
namespace ids = Halvorn::StateTreeIds;
using Halvorn::PluginState;
using Events = std::vector<std::string>;

// A small bank: eight programs of seven parameters, one instance parameter (index 7).
constexpr int numTestPrograms = 8;
constexpr int numTestProgramParameters = 7;

// Tags equal child positions (0 to numParameters - 1) and all values start at 0.0, so a test sees
// at once which parameter an edit reached.
juce::ValueTree makeProgram (const juce::String& name, int numParameters = numTestProgramParameters)
{
    juce::ValueTree program (ids::preset, { { ids::name, name }, { ids::category, "Test" }, { ids::author, "" }, { ids::url, "" }, { ids::info, "" } });
    juce::ValueTree midi (ids::midi);
    // addEntry() looks this node up by name and appends to it. Without it, added entries would
    // have no place in the tree and be lost.
    midi.appendChild (juce::ValueTree (ids::controllers), nullptr);
    program.appendChild (midi, nullptr);

    juce::ValueTree parameters (ids::parameters);

    for (int k = 0; k < numParameters; ++k)
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, k }, { ids::value, 0.0 } }), nullptr);

    program.appendChild (parameters, nullptr);
    return program;
}

// Names are the prefix and the index, "P0" to "P7" for a bank of eight. Tests follow a program by
// its name when insertions and removals shift its index, and a different prefix tells two banks
// apart.
juce::ValueTree makeBank (int numPrograms, const juce::String& prefix = "P")
{
    juce::ValueTree bank (ids::presets);

    for (int i = 0; i < numPrograms; ++i)
        bank.appendChild (makeProgram (prefix + juce::String (i)), nullptr);

    return bank;
}

// The bank has eight programs, so currentProgram has to be 0 to 7 to name one. The instance
// parameter carries tag 7 but is child 0 of the state's own parameters node, which is why lookups
// there must go by tag.
juce::ValueTree makeState (int currentProgram)
{
    juce::ValueTree state (ids::state, { { ids::version, 0 }, { ids::currentProgramIndex, currentProgram } });
    state.appendChild (makeBank (numTestPrograms), nullptr);
    juce::ValueTree parameters (ids::parameters);
    parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, numTestProgramParameters }, { ids::value, 0.5 } }), nullptr);
    state.appendChild (parameters, nullptr);
    return state;
}

// Source and parameter are juce::var so that tests can store numbers no int can hold, such as
// 1.0e300. A ValueTree passed by value still refers to the caller's node, so the entry lands in
// the caller's tree. Nothing is checked here; dropping bad entries is the state's task.
void addEntry (juce::ValueTree program, const juce::var& source, const juce::var& parameter, double min = 0.0, double max = 1.0)
{
    auto controllers = program.getChildWithName (ids::midi).getChildWithName (ids::controllers);
    auto controller = controllers.getChildWithProperty (ids::tag, source);

    // One controller node serves all entries of a source: six calls with source 7 give one node
    // with six entries, not six nodes.
    if (! controller.isValid())
    {
        controller = juce::ValueTree (ids::controller, { { ids::tag, source } });
        controllers.appendChild (controller, nullptr);
    }

    controller.appendChild (juce::ValueTree (ids::entry, { { ids::tag, parameter }, { ids::min, min }, { ids::max, max } }), nullptr);
}

// Turns every callback into a line of text, so that one comparison covers which events came, with
// what content and in what order.
struct RecordingListener : public PluginState::Listener
{
    void currentProgramChanged (int program) override
    {
        events.push_back ("current " + std::to_string (program));
    }

    void stateChanged (juce::ValueTree state) override
    {
        events.push_back ("state");
        // Assigning a ValueTree shares its node instead of copying it. Tests rely on this to ask
        // with == whether they were handed the state's own node or a copy.
        lastState = state;
    }

    void programChanged (int index, juce::ValueTree program) override
    {
        events.push_back ("program " + std::to_string (index));
        lastProgram = program;
    }

    void programMetadataChanged (int index, juce::String key, juce::String value) override
    {
        events.push_back ("metadata " + std::to_string (index) + " " + key.toStdString() + " " + value.toStdString());
    }

    Events events;
    juce::ValueTree lastState, lastProgram;
};

/** A state of eight programs on an "Audio" queue the test thread owns, watched from "Gui". */
struct BankOnAudio : public ::testing::Test
{
    explicit BankOnAudio (int currentProgram = 3)
        : state (audio, makeState (currentProgram))
    {
        // Runs whatever construction may have queued before the watcher is registered.
        audio.synchronize();
        state.addListener (&watcher, gui);
        // Registering reports the state once. Throwing that report away lets each test start with
        // an empty event list.
        heard();
    }

    /** Everything the watcher has been told since the last call, after both queues ran. */
    Events heard()
    {
        // Audio has to run first: what the state posts to "Gui" while "Audio" runs is then
        // delivered in the same call. In the reverse order it would wait for the next one.
        audio.synchronize();
        gui.synchronize();
        // The exchange hands out the list and leaves an empty one, so each call reports only the
        // events since the one before.
        return std::exchange (watcher.events, {});
    }

    juce::String currentName() const
    {
        return state.getProgramMetadata (state.getCurrentProgramIndex(), "name");
    }

    // The queues are declared before the state because its constructor takes audio, and because
    // members are destroyed in reverse order, which keeps both queues alive until the state is
    // gone.
    vf::ManualCallQueue audio{ "Audio" };
    vf::ManualCallQueue gui{ "Gui" };
    PluginState state;
    RecordingListener watcher;
};
}

// Each case starts from the same eight programs with program 3 selected. Checking name and index
// together shows whether the selection followed the program or merely kept its number.
TEST_F (BankOnAudio, AddAndRemove_KeepOrMoveTheSelectionByTheBankRules)
{
    struct Case
    {
        const char* what;
        bool add;
        // For a removal, next is counted in the bank as it was before. Removing 1 with next 3
        // therefore selects index 2, where "P3" has moved. Additions don't use it.
        int index, next;
        int expectedCurrent;
        const char* expectedName;
        int expectedPrograms;
        Events expectedEvents;
    };

    // "current" comes before "state". Removing program 3 with next 4 leaves the index at 3 but
    // still reports "current 3", because another program now stands there. Removing program 5
    // leaves both index and program alone, so only "state" is heard.
    const Case cases[] = {
        { "append", true, numTestPrograms, 0, 3, "P3", 9, { "state" } },
        { "insert before the current", true, 0, 0, 4, "P3", 9, { "current 4", "state" } },
        { "insert at a negative index appends", true, -1, 0, 3, "P3", 9, { "state" } },
        { "remove the current, next 4", false, 3, 4, 3, "P4", 7, { "current 3", "state" } },
        { "remove one before, next 3", false, 1, 3, 2, "P3", 7, { "current 2", "state" } },
        { "remove one after", false, 5, 3, 3, "P3", 7, { "state" } },
        { "remove beyond the bank", false, numTestPrograms, 0, 3, "P3", 8, { "state" } },
        { "remove at a negative index", false, -1, 0, 3, "P3", 8, { "state" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Replaces the bank changed by the previous case. The heard() after it discards the events
        // of this reset, so that the expected list holds only the case's own.
        state.setState (makeState (3));
        heard();

        if (c.add)
            state.addProgramTree (c.index, makeProgram ("New"));
        else
            state.removeProgramTree (c.index, c.next);

        EXPECT_EQ (state.getCurrentProgramIndex(), c.expectedCurrent);
        EXPECT_EQ (currentName(), c.expectedName);
        EXPECT_EQ (state.getNumPrograms(), c.expectedPrograms);
        EXPECT_EQ (heard(), c.expectedEvents);
    }
}

// Replacing the bank moves the selection from 3 to 0 but sends no "current" event, so a listener
// has to take the new index from the "state" event.
TEST_F (BankOnAudio, SetBankTree_SelectsFirstProgramSilentlyAndAppendKeepsSelection)
{
    state.setBankTree (makeBank (3, "B"));

    EXPECT_EQ (state.getNumPrograms(), 3);
    EXPECT_EQ (state.getCurrentProgramIndex(), 0);
    EXPECT_EQ (currentName(), "B0");
    EXPECT_EQ (heard(), (Events{ "state" }));

    state.setCurrentProgramIndex (2);
    heard();
    // The new programs go behind the three present ones, so index 2 still means "B2" and the bank
    // grows to 11.
    state.appendBankTree (makeBank (numTestPrograms));

    EXPECT_EQ (state.getNumPrograms(), 3 + numTestPrograms);
    EXPECT_EQ (currentName(), "B2");
    EXPECT_EQ (heard(), (Events{ "state" }));
}

TEST_F (BankOnAudio, Selection_KeepsAtMostFiveEntriesPerSourceAndSkipsUnknownSourcesAndParameters)
{
    // This handle refers to the bank's own node. Entries added through it bypass the controller
    // map, much as a loaded file's entries would, until the program is selected.
    auto program = state.getProgramTree (5);

    // Six entries for one source, one more than the map keeps; the sixth has to be dropped.
    for (int parameter = 0; parameter < 6; ++parameter)
        addEntry (program, 7, parameter);

    // Sources a damaged file may carry: outside 0..130, or numbers no int can hold.
    addEntry (program, 131, 1);
    addEntry (program, -1, 1);
    addEntry (program, 1.0e300, 1);
    // Source 130 is the last one accepted. Its range is unusual so that the check at the end can
    // tell that min and max came through the map unchanged.
    addEntry (program, 130, 2, 0.25, 0.75);

    // Parameters no state has: beyond the last one (7 here), negative, or no int at all.
    addEntry (program, 130, numTestProgramParameters + 1);
    addEntry (program, 130, 100000);
    addEntry (program, 130, -5);
    addEntry (program, 130, 1.0e300);

    // Selecting reads the program's entries into the map, and the map is then written back into
    // the same program, which removes from the tree whatever the map refused.
    state.setCurrentProgramIndex (5);
    heard();

    const auto& map = state.getMidiControl();
    EXPECT_EQ (map.getAssignments (7).count, 5);
    // An ASSERT, because items[0] below means something only when there is an entry.
    ASSERT_EQ (map.getAssignments (130).count, 1);
    EXPECT_EQ (map.getAssignments (130).items[0].parameter, 2);

    auto controllers = program.getChildWithName (ids::midi).getChildWithName (ids::controllers);
    // The program went in with five controller nodes (7, 131, -1, 1.0e300 and 130) and comes back
    // with two. Source 130 had five entries and keeps the one for parameter 2.
    ASSERT_EQ (controllers.getNumChildren(), 2) << "only the sources the map holds are written back";
    EXPECT_EQ ((int) controllers.getChild (0)[ids::tag], 7);
    EXPECT_EQ (controllers.getChild (0).getNumChildren(), 5);
    ASSERT_EQ (controllers.getChild (1).getNumChildren(), 1) << "nor the parameters it holds";
    EXPECT_EQ ((double) controllers.getChild (1).getChild (0)[ids::max], 0.75);
}

TEST_F (BankOnAudio, ParameterEdits_RecordedByTagInTheCurrentProgramOrTheState)
{
    // Tags in reverse order: the edit must find its node by tag, not by position.
    auto parameters = state.getProgramTree (3).getChildWithName (ids::parameters);

    // Child k gets tag 6 - k, so tag 0 sits at child 6, the child read back below.
    for (int k = 0; k < numTestProgramParameters; ++k)
        parameters.getChild (k).setProperty (ids::tag, numTestProgramParameters - 1 - k, nullptr);

    // Indices 0 to 6 are stored in the current program, here 3, and index 7 in the state's own
    // parameters. The results are read without running a queue, so the edit must be written before
    // the call returns.
    state.parameterChanged (0, 0.3f);
    state.parameterChanged (numTestProgramParameters, 0.7f);

    // 0.3f widened to double is not the double 0.3, so the expected value has to take the same way
    // through float.
    EXPECT_EQ ((double) parameters.getChild (numTestProgramParameters - 1)[ids::value], (double) 0.3f);
    EXPECT_EQ ((double) state.getState().getChildWithName (ids::parameters).getChild (0)[ids::value], (double) 0.7f);
    EXPECT_EQ ((double) state.getProgramTree (2).getChildWithName (ids::parameters).getChild (2)[ids::value], 0.0);
}

TEST_F (BankOnAudio, ControllerAssignments_MirroredIntoTheCurrentProgram)
{
    auto& map = state.getMidiControl();
    map.assign (7, 2, 0.0f, 1.0f);
    // A range may run downwards. The 0.5 is stored as min although it is the larger end; swapping
    // the ends would turn the controller's direction round.
    map.assign (7, 1, 0.5f, 0.0f);
    map.remove (7, 2);
    heard();

    auto program = state.getProgramTree (3);
    auto controller = program.getChildWithName (ids::midi).getChildWithName (ids::controllers).getChild (0);
    ASSERT_EQ (controller.getNumChildren(), 1);
    EXPECT_EQ ((int) controller.getChild (0)[ids::tag], 1);
    EXPECT_EQ ((double) controller.getChild (0)[ids::min], 0.5);

    // controller still refers to the same node, so an empty one here shows that the last entry was
    // taken out of the node and the node itself was not replaced.
    map.remove (7, 1);
    heard();
    EXPECT_EQ (controller.getNumChildren(), 0);
    EXPECT_TRUE (PluginState::hasMidiControls (program)) << "the empty controller node stays";
}

TEST_F (BankOnAudio, SetProgramTreeOnCurrent_RebuildsMapAndReportsTheCallersTree)
{
    auto replacement = makeProgram ("Pasted");
    addEntry (replacement, 1, 0);
    addEntry (replacement, 128, 2);

    // Program 3 is selected, so its controller map has to follow the new tree. The map is checked
    // before heard() runs a queue: the rebuild belongs to the call itself.
    state.setProgramTree (3, replacement);

    EXPECT_EQ (state.getMidiControl().getAssignments (1).count, 1);
    EXPECT_EQ (state.getMidiControl().getAssignments (128).count, 1);
    EXPECT_EQ (currentName(), "Pasted");
    EXPECT_EQ (heard(), (Events{ "program 3" }));
    // Comparing ValueTrees with == asks whether they are the same node, not whether they look
    // alike. The listener gets the tree passed in, while the bank holds another node.
    EXPECT_EQ (watcher.lastProgram, replacement);
    EXPECT_NE (state.getProgramTree (3), replacement) << "the bank keeps its own copy";
}

TEST_F (BankOnAudio, MetadataOutsideTheBank_ChangesNothingButIsStillReported)
{
    // The bank ends at index 7. The write for 999 is dropped but the event is sent, so a listener
    // must not take a metadata event as proof that the program exists.
    state.setProgramMetadata (999, "name", "Ghost");
    state.setProgramMetadata (2, "name", "Lead");

    EXPECT_EQ (state.getProgramMetadata (2, "name"), "Lead");
    EXPECT_EQ (heard(), (Events{ "metadata 999 name Ghost", "metadata 2 name Lead" }));
}

TEST_F (BankOnAudio, StateForListeners_SharedOnOwnQueueCopiedForOtherThreads)
{
    RecordingListener onOwnQueue;
    state.addListener (&onOwnQueue, audio);
    ASSERT_EQ (onOwnQueue.events, (Events{ "state" })) << "given before addListener returns";
    // Writes into the tree that registration delivered. If that were the state's own node, the
    // selection would jump from 3 to 6.
    onOwnQueue.lastState.setProperty (ids::currentProgramIndex, 6, nullptr);
    EXPECT_EQ (state.getCurrentProgramIndex(), 3) << "registration hands out a copy";

    state.appendBankTree (makeBank (1));
    audio.synchronize();
    // The "Gui" queue is run on a thread of its own, as a message thread would run it. A listener
    // there must get separate nodes, since the audio thread goes on changing the state's nodes.
    std::thread messageThread ([this]
                               { gui.synchronize(); });
    messageThread.join();

    // The listener on the state's own queue gets the live node, which spares a copy but changes
    // with later edits. The watcher gets equal content in other nodes.
    EXPECT_EQ (onOwnQueue.lastState, state.getState());
    EXPECT_NE (watcher.lastState, state.getState());
    EXPECT_TRUE (watcher.lastState.isEquivalentTo (state.getState()));
    // onOwnQueue is a local object and dies before the state, which would otherwise keep a pointer
    // to it.
    state.removeListener (&onOwnQueue);
}

TEST_F (BankOnAudio, CopyState_ReproducesEveryNodeInOrderAsNewNodes)
{
    // Nodes a newer or foreign writer may have added around the bank must survive a save.
    auto tree = state.getState();
    juce::ValueTree extra ("extra", { { "a", 1 }, { "b", "text" } });
    extra.appendChild (juce::ValueTree ("inner", { { "c", 2.5 } }), nullptr);
    // At position 0 it pushes the bank to child 1, so code that finds the bank by position instead
    // of by name would fail here.
    tree.addChild (extra, 0, nullptr);
    tree.getChildWithName (ids::presets).setProperty ("bankNote", "kept", nullptr);
    tree.setProperty ("zeta", 3, nullptr);
    // The extra nodes were put into the tree past the state's methods. Handing the tree back makes
    // the state take it in as a whole.
    state.setState (tree);
    heard();

    auto copy = state.copyState();
    EXPECT_TRUE (copy.isEquivalentTo (state.getState()));
    EXPECT_EQ (copy.getChild (0).getType().toString(), "extra");

    copy.getChildWithName (ids::presets).getChild (3).setProperty (ids::name, "Changed", nullptr);
    EXPECT_EQ (state.getProgramMetadata (3, "name"), "P3") << "the copy shares no node";

    // A ValueTree node can have only one parent. The returned bank has none, so a caller may put
    // it into another tree.
    const auto bank = state.getBankTree();
    EXPECT_FALSE (bank.getParent().isValid());
    EXPECT_TRUE (bank.isEquivalentTo (state.getState().getChildWithName (ids::presets)));
}

TEST_F (BankOnAudio, StoredNumbersBeyondTheFloatRange_ReadAsTheLargestFloat)
{
    // Only a foreign file holds such numbers; they must not reach a float by an undefined cast.
    auto parameters = state.getProgramTree (2).getChildWithName (ids::parameters);
    // The tree stores doubles, and the largest float is about 3.4e38. A read clamps 1.0e300 to
    // that limit and keeps the sign, so the negative value becomes the lowest float.
    parameters.getChild (0).setProperty (ids::value, 1.0e300, nullptr);
    parameters.getChild (1).setProperty (ids::value, -1.0e300, nullptr);

    EXPECT_EQ (state.getProgramParameterValue (2, 0), std::numeric_limits<float>::max());
    EXPECT_EQ (state.getProgramParameterValue (2, 1), -std::numeric_limits<float>::max());
}

TEST_F (BankOnAudio, MetadataKeys_BoundedSoThatTheLargestReachableStateReadsBack)
{
    // As many new keys as anyone may try, first on one program, then spread over all.
    for (int k = 0; k < 2 * Halvorn::maxPropertiesPerStoredNode; ++k)
        state.setProgramMetadata (0, "key" + juce::String (k), "value " + juce::String (k));

    // The program starts with five properties (name, category, author, url, info), so the limit
    // minus five new keys are taken and the rest dropped. First come, first kept: "key0" is there
    // and "name" is untouched.
    EXPECT_EQ (state.getProgramTree (0).getNumProperties(), Halvorn::maxPropertiesPerStoredNode);
    EXPECT_EQ (state.getProgramMetadata (0, "key0"), "value 0");
    EXPECT_EQ (state.getProgramMetadata (0, "name"), "P0");

    // The program number in each key makes every name new to the tree, which puts pressure on the
    // number of distinct names in the whole tree, not just on one program.
    for (int program = 1; program < numTestPrograms; ++program)
        for (int k = 0; k < Halvorn::maxPropertiesPerStoredNode; ++k)
            state.setProgramMetadata (program, "p" + juce::String (program) + "key" + juce::String (k), "x");

    // Keys a program holds already, and names the tree uses already, are always taken.
    state.setProgramMetadata (0, "key1", "changed");
    // "key2" is new to program 7 but already used by program 0, so it adds no distinct name and is
    // taken even when no further new name would be.
    state.setProgramMetadata (7, "key2", "shared");
    EXPECT_EQ (state.getProgramMetadata (0, "key1"), "changed");
    EXPECT_EQ (state.getProgramMetadata (7, "key2"), "shared");
    heard();

    // Whatever the state accepts must load again, or a saved session would be lost. The state is
    // therefore written out and given to the checked reader.
    juce::MemoryOutputStream chunk;
    state.copyState().writeToStream (chunk);
    const auto readBack = Halvorn::readTreeChecked (chunk.getData(), chunk.getDataSize());

    ASSERT_TRUE (readBack.isValid()) << "the reader refuses what the state holds";
    EXPECT_TRUE (PluginState::isValidStateTree (readBack));
    EXPECT_TRUE (readBack.isEquivalentTo (state.copyState()));
}

TEST_F (BankOnAudio, ProgramsFromManyFiles_RefusedBeyondWhatTheReaderAcceptsSoTheLargestStateReadsBack)
{
    // Each "file" is a bank that passed the reader on its own: two programs with 200 new
    // metadata keys each. Appended one after another they would exceed the names a stored
    // tree may use.
    auto makeFileBank = [] (int file)
    {
        auto bank = makeBank (2, "F" + juce::String (file) + "_");

        // File and program number are part of each key, so one file brings 2 x 200 = 400 names
        // that no other file has.
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 200; ++k)
                bank.getChild (p).setProperty ("f" + juce::String (file) + "p" + juce::String (p) + "k" + juce::String (k), k, nullptr);

        return bank;
    };

    int accepted = 0;

    for (int file = 0; file < 10; ++file)
    {
        const int programsBefore = state.getNumPrograms();
        const bool appended = state.appendBankTree (makeFileBank (file));
        EXPECT_EQ (state.getNumPrograms(), programsBefore + (appended ? 2 : 0)) << "all or nothing";
        accepted += appended ? 1 : 0;
    }

    // Two files make 800 names; a third would make 1,200. The remaining files are still tried, to
    // show that repeated refusals add nothing.
    EXPECT_EQ (accepted, 2) << "about 1,000 names fit, 400 per file";

    // The single-program roads are bounded alike, and a refusal changes nothing.
    auto wideProgram = makeFileBank (20).getChild (0).createCopy();

    // File number 20 was not appended, so its 200 names are new, and 50 more make 250. On top of
    // the 800 in the state that passes the limit, though one program alone would not.
    for (int k = 0; k < 50; ++k)
        wideProgram.setProperty ("extra" + juce::String (k), k, nullptr);

    const auto before = state.copyState();
    EXPECT_FALSE (state.addProgramTree (0, wideProgram));
    EXPECT_FALSE (state.setProgramTree (1, wideProgram));

    juce::ValueTree deepProgram = makeProgram ("Deep");
    auto node = deepProgram;

    for (int level = 0; level < Halvorn::maxStoredTreeDepth; ++level)
    {
        // The first nest becomes child 2, behind midi and parameters, so the way down follows the
        // last child instead of child 0.
        node.appendChild (juce::ValueTree ("nest"), nullptr);
        node = node.getChild (node.getNumChildren() - 1);
    }

    EXPECT_FALSE (state.addProgramTree (0, deepProgram)) << "a program sits three levels down in a state";
    EXPECT_TRUE (state.copyState().isEquivalentTo (before));
    heard();

    juce::MemoryOutputStream chunk;
    state.copyState().writeToStream (chunk);
    const auto readBack = Halvorn::readTreeChecked (chunk.getData(), chunk.getDataSize());

    ASSERT_TRUE (readBack.isValid()) << "the reader refuses what the state holds";
    EXPECT_TRUE (readBack.isEquivalentTo (state.copyState()));
}

TEST_F (BankOnAudio, PreparedBanks_AreRefusedBeyondWhatTheReaderAcceptsAndReplaceOnlyTheBank)
{
    // Spread over programs, so that no program holds more properties than a stored node may.
    auto withNames = [] (int numNames)
    {
        auto bank = makeBank (8, "N");

        // Dealing the names out in turn keeps each program small: 100 names over eight programs
        // are 12 or 13 each. Only the limit on names in the whole tree can then refuse the bank.
        for (int k = 0; k < numNames; ++k)
            bank.getChild (k % 8).setProperty ("n" + juce::String (k), k, nullptr);

        return bank;
    };

    auto deepBank = makeBank (1, "D");
    auto node = deepBank.getChild (0);

    for (int level = 0; level < Halvorn::maxStoredTreeDepth; ++level)
    {
        node.appendChild (juce::ValueTree ("nest"), nullptr);
        // Child 0 is first the midi node, then its controllers node, and only from there on the
        // new nests. Each round still goes one level down, so the chain ends maxStoredTreeDepth
        // levels below the program.
        node = node.getChild (0);
    }

    const auto before = state.copyState();

    // One bank breaks the limit on names, the other the limit on depth. Both have to be refused
    // when replacing and when appending.
    for (const auto& refused : { withNames (Halvorn::maxDistinctTreeNames), deepBank })
    {
        // Preparing does not report a refusal; the call that takes the bank in does. The flag says
        // what the bank is prepared for, true to replace and false to append, so each road gets
        // its own.
        auto forReplace = state.prepareBank (refused, true);
        EXPECT_FALSE (state.setPreparedBankTree (forReplace));
        auto forAppend = state.prepareBank (refused, false);
        EXPECT_FALSE (state.appendPreparedBankTree (forAppend));
        EXPECT_TRUE (state.copyState().isEquivalentTo (before));
    }

    // Within the limits: the bank is replaced, and everything else of the state stays.
    const auto accepted = withNames (100);
    auto prepared = state.prepareBank (accepted, true);
    ASSERT_TRUE (state.setPreparedBankTree (prepared));
    heard();

    // Built by hand from the state before. isEquivalentTo() compares children in order, so the new
    // bank has to go back to position 0, ahead of the parameters, and the selection has to become
    // 0.
    auto expected = before.createCopy();
    expected.removeChild (expected.getChildWithName (ids::presets), nullptr);
    expected.addChild (accepted.createCopy(), 0, nullptr);
    expected.setProperty (ids::currentProgramIndex, 0, nullptr);
    EXPECT_TRUE (state.copyState().isEquivalentTo (expected));
    EXPECT_EQ (currentName(), "N0");
}

TEST_F (BankOnAudio, BanksPreparedOnAnotherThread_AppendToTheProgramsAsTheyStandWhenTakenIn)
{
    // The editor prepares an appended bank on its own thread from the state it can read; by
    // the time the audio thread takes it in, the state may have moved on.
    struct Case
    {
        const char* meanwhile;
        // Runs on the test thread after the bank was prepared and before it is taken in, so the
        // prepared bank is out of date by exactly this change.
        std::function<void()> change;
    };

    const std::vector<Case> cases = {
        { "nothing", [] {} },
        { "the current program's values and controllers edited", [&]
          {
              state.parameterChanged (1, 0.7f);
              state.midiControlAssigned (5, 2, 0.1f, 0.9f);
          } },
        { "the instance parameter edited", [&]
          { state.parameterChanged (numTestProgramParameters, 0.9f); } },
        { "another program renamed", [&]
          { state.setProgramMetadata (5, "name", "Renamed"); } },
        { "a program added", [&]
          { state.addProgramTree (state.getNumPrograms(), makeProgram ("Added")); } },
        { "a program removed", [&]
          { state.removeProgramTree (0, 1); } },
        { "another program selected and edited", [&]
          {
              state.setCurrentProgramIndex (6);
              state.parameterChanged (2, 0.3f);
          } },
        { "the state replaced by another thread", [&]
          {
              // A call from another thread waits in the "Audio" queue, so the new state is in
              // force only after the synchronize() below.
              std::thread host ([&]
                                { state.setState (makeState (2)); });
              host.join();
              audio.synchronize();
          } },
    };

    // Reads from a thread that does not own the state, which is served from the readers' copy.
    // Comparing this with getState() shows whether both copies were kept in step.
    auto copyOnAnotherThread = [this]
    {
        juce::ValueTree copy;
        std::thread reader ([&]
                            { copy = state.copyState(); });
        reader.join();
        return copy;
    };

    for (const auto& c : cases)
    {
        state.setState (makeState (3));
        heard();

        const auto bank = makeBank (3, "Appended");
        PluginState::PreparedBank prepared;
        // The thread is joined at once. What is tested is a bank prepared from an older state, not
        // two threads running at the same time.
        std::thread editor ([&]
                            { prepared = state.prepareBank (bank, false); });
        editor.join();

        c.change();
        heard();

        // Taken after the change, so the expected result is the newest state plus the three
        // programs. An append that put back the state seen while preparing would undo the change
        // and fail here.
        auto expected = state.getState().createCopy();
        const int current = state.getCurrentProgramIndex();

        for (const auto& program : bank)
            expected.getChildWithName (ids::presets).appendChild (program.createCopy(), nullptr);

        ASSERT_TRUE (state.appendPreparedBankTree (prepared)) << c.meanwhile;
        EXPECT_EQ (heard(), Events{ "state" }) << c.meanwhile;
        EXPECT_EQ (state.getCurrentProgramIndex(), current) << c.meanwhile;
        EXPECT_TRUE (state.getState().isEquivalentTo (expected)) << c.meanwhile;
        EXPECT_TRUE (copyOnAnotherThread().isEquivalentTo (expected)) << c.meanwhile << ": the readers' copy";

        // Later edits still reach the current program, in both copies.
        state.parameterChanged (4, 0.25f);
        state.midiControlAssigned (9, 3, 0.0f, 0.5f);
        // 0.25 and the range 0.0 to 0.5 are exact as floats, so plain double literals match what
        // the state stored.
        expected.getChildWithName (ids::presets).getChild (current).getChildWithName (ids::parameters).getChild (4).setProperty (ids::value, 0.25, nullptr);
        addEntry (expected.getChildWithName (ids::presets).getChild (current), 9, 3, 0.0, 0.5);
        // Runs the queues before comparing, so that the new assignment has reached the program's
        // tree and the readers' copy.
        heard();
        EXPECT_TRUE (state.getState().isEquivalentTo (expected)) << c.meanwhile << ": an edit after the append";
        EXPECT_TRUE (copyOnAnotherThread().isEquivalentTo (expected)) << c.meanwhile << ": an edit after the append, the readers' copy";
    }
}

TEST_F (BankOnAudio, PreparedPrograms_TakeTheSameRoadsAsTheirTreesAndAreRefusedAlike)
{
    auto deepProgram = makeProgram ("Deep");
    auto node = deepProgram;

    for (int level = 0; level < Halvorn::maxStoredTreeDepth; ++level)
    {
        node.appendChild (juce::ValueTree ("nest"), nullptr);
        node = node.getChild (0);
    }

    const auto before = state.copyState();
    // prepareProgram() is static and needs no state, so it can run on any thread. A tree that is
    // too deep is refused only when the state is asked to take it in, and then without any event.
    auto refusedForAdd = PluginState::prepareProgram (deepProgram);
    auto refusedForReplace = PluginState::prepareProgram (deepProgram);
    EXPECT_FALSE (state.addPreparedProgramTree (0, refusedForAdd));
    EXPECT_FALSE (state.setPreparedProgramTree (1, refusedForReplace));
    EXPECT_TRUE (state.copyState().isEquivalentTo (before));
    EXPECT_TRUE (heard().empty());

    // Prepared on another thread, as the processor prepares an editor's request.
    auto program = makeProgram ("Given");
    addEntry (program, 4, 1);
    PluginState::PreparedProgram forAdd, forReplace;
    std::thread editor ([&]
                        {
        forAdd = PluginState::prepareProgram (program);
        forReplace = PluginState::prepareProgram (program); });
    editor.join();

    // Inserting at 1 shifts the selected program from 3 to 4, so the replacement at 4 below hits
    // the current program and has to rebuild the controller map.
    ASSERT_TRUE (state.addPreparedProgramTree (1, forAdd));
    EXPECT_EQ (heard(), (Events{ "current 4", "state" })) << "the current program moved up with the insertion";
    ASSERT_TRUE (state.setPreparedProgramTree (4, forReplace));
    EXPECT_EQ (heard(), Events{ "program 4" });
    EXPECT_EQ (watcher.lastProgram, program) << "programChanged reports the caller's tree";

    auto expected = before.createCopy();
    auto expectedBank = expected.getChildWithName (ids::presets);
    // Follows the same two steps: after the insertion the old program 3 stands at 4, and that is
    // the one removed and replaced.
    expectedBank.addChild (program.createCopy(), 1, nullptr);
    expectedBank.removeChild (4, nullptr);
    expectedBank.addChild (program.createCopy(), 4, nullptr);
    expected.setProperty (ids::currentProgramIndex, 4, nullptr);
    EXPECT_TRUE (state.copyState().isEquivalentTo (expected));
    EXPECT_EQ (state.getMidiControl().getAssignments (4).count, 1) << "the replaced current program's controllers are mapped";
}
