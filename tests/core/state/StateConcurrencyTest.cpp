#include "core/threads/ManualCallQueue.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/threads/StallingQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace
{
namespace ids = Halvorn::StateTreeIds;
using Halvorn::PluginProcessorState;
using Halvorn::PluginState;
using VelmoraTest::StallingQueue;

// Rounds of editing on the "audio" thread; enough to overlap many copies.
constexpr int audioRounds = 400;
constexpr int blockSize = 64;

// Copies the host's side takes while the owner edits; each is checked in full.
constexpr int copiesToCheck = 200;

// A small bank keeps each copy quick, so that many copies overlap the edits.
constexpr int numPrograms = 24;
constexpr int numProgramParameters = 8;

/** A program whose metadata and parameters all hold stamp: the "info" text and every value. */
juce::ValueTree makeStampedProgram (int stamp)
{
    juce::ValueTree program (ids::preset, { { ids::name, juce::String (stamp) }, { ids::category, "Test" }, { ids::author, "" }, { ids::url, "" }, { ids::info, juce::String (stamp) } });
    juce::ValueTree midi (ids::midi);
    midi.appendChild (juce::ValueTree (ids::controllers), nullptr);
    program.appendChild (midi, nullptr);

    juce::ValueTree parameters (ids::parameters);

    for (int k = 0; k < numProgramParameters; ++k)
        parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, k }, { ids::value, (double) stamp } }), nullptr);

    program.appendChild (parameters, nullptr);
    return program;
}

/** A bank of count programs stamped first, first + 1, ... */
juce::ValueTree makeStampedBank (int first, int count)
{
    juce::ValueTree bank (ids::presets);

    for (int i = 0; i < count; ++i)
        bank.appendChild (makeStampedProgram (first + i), nullptr);

    return bank;
}

juce::ValueTree makeStateAround (juce::ValueTree bank, int currentProgram, double instanceValue)
{
    juce::ValueTree state (ids::state, { { ids::version, ids::stateVersion }, { ids::currentProgramIndex, currentProgram } });
    state.appendChild (bank, nullptr);
    juce::ValueTree parameters (ids::parameters);
    parameters.appendChild (juce::ValueTree (ids::parameter, { { ids::tag, numProgramParameters }, { ids::value, instanceValue } }), nullptr);
    state.appendChild (parameters, nullptr);
    return state;
}

/** The stamps of a program: its "info" text, then every value. */
std::vector<int> stampsOf (const juce::ValueTree& program)
{
    std::vector<int> stamps{ program[ids::info].toString().getIntValue() };

    for (const auto& parameter : program.getChildWithName (ids::parameters))
        stamps.push_back ((int) (double) parameter[ids::value]);

    return stamps;
}

double instanceValueOf (const juce::ValueTree& state)
{
    return state.getChildWithName (ids::parameters).getChild (0)[ids::value];
}

/** Listens on another thread's queue and checks every state it is handed. */
struct CheckingListener : public PluginState::Listener
{
    explicit CheckingListener (std::function<void (const juce::ValueTree&)> checkToRun)
        : check (std::move (checkToRun))
    {
    }

    void currentProgramChanged (int) override {}
    void programChanged (int, juce::ValueTree) override {}
    void programMetadataChanged (int, juce::String, juce::String) override {}

    void stateChanged (juce::ValueTree state) override
    {
        check (state);
        ++statesChecked;

        // Leaving from inside keeps a drain short while the owner goes on posting.
        if (stateToLeave != nullptr && --statesBeforeLeaving <= 0)
            stateToLeave->removeListener (this);
    }

    /** Registers on queue; the registration leaves by itself after numStates states. */
    void listenFor (PluginState& state, vf::CallQueue& queue, int numStates)
    {
        stateToLeave = &state;
        statesBeforeLeaving = numStates;
        state.addListener (this, queue);
    }

    std::function<void (const juce::ValueTree&)> check;
    int statesChecked = 0;
    PluginState* stateToLeave = nullptr;
    int statesBeforeLeaving = 0;
};

/** A state on an "Audio" queue owned by an editing thread that runs one step after another
    until the test has taken its copies on its own thread. */
struct EditedState : public ::testing::Test
{
    explicit EditedState()
        : state (audio, makeStateAround (makeInitialBank(), 0, 0.0))
    {
    }

    static juce::ValueTree makeInitialBank()
    {
        // As if steps 1 - numPrograms .. 0 had run: program p carries the last step s <= 0
        // with s = p modulo the bank size.
        juce::ValueTree bank (ids::presets);

        for (int p = 0; p < numPrograms; ++p)
            bank.appendChild (makeStampedProgram (p == 0 ? 0 : p - numPrograms), nullptr);

        return bank;
    }

    /** Runs step (1, 2, ...) on the owning thread while this thread calls takeCopy
        (0, 1, ...) at least copiesToCheck times, until half that many copies overlapped a step. */
    void runWhileEditing (const std::function<void (int)>& step, const std::function<void (int)>& takeCopy)
    {
        std::atomic<bool> done{ false };
        std::atomic<int> stepsRun{ 0 };

        std::thread owner ([&]
                           {
            for (int s = 1; ! done; ++s)
            {
                audio.synchronize();
                step (s);
                stepsRun = s;
            }

            audio.synchronize(); });

        while (stepsRun < 10)
            std::this_thread::yield();

        // On a loaded machine the editing thread may sleep through many copies, so copies go
        // on until enough of them have overlapped an edit (or a generous number has been taken).
        const int overlapsWanted = copiesToCheck / 2;
        const int mostCopies = copiesToCheck * 50;
        int overlappingCopies = 0;

        for (int copy = 0; (copy < copiesToCheck || overlappingCopies < overlapsWanted) && copy < mostCopies && ! HasFatalFailure(); ++copy)
        {
            const int stepsBefore = stepsRun;
            takeCopy (copy);
            overlappingCopies += stepsRun != stepsBefore ? 1 : 0;
        }

        done = true;
        owner.join();
        EXPECT_GE (overlappingCopies, overlapsWanted);
    }

    vf::ManualCallQueue audio{ "Audio" };
    vf::ManualCallQueue gui{ "Gui" };
    PluginState state;
};

/** Step s of the editing thread: select program s modulo the bank size and stamp its "info"
    and each of its parameters with s, one change at a time (the text first on odd steps,
    last on even ones), then the instance value. */
void stampNextProgram (PluginState& state, int s)
{
    const int program = s % numPrograms;
    const bool textFirst = s % 2 != 0;
    state.setCurrentProgramIndex (program);

    if (textFirst)
        state.setProgramMetadata (program, "info", juce::String (s));

    for (int k = 0; k < numProgramParameters; ++k)
        state.parameterChanged (k, (float) s);

    if (! textFirst)
        state.setProgramMetadata (program, "info", juce::String (s));

    state.parameterChanged (numProgramParameters, (float) s);
}

/** The stamps of a program in the order stampNextProgram wrote them last. */
std::vector<int> stampsInWritingOrder (const juce::ValueTree& program)
{
    auto stamps = stampsOf (program);
    const int newest = *std::max_element (stamps.begin(), stamps.end());

    if (newest % 2 == 0)
        std::rotate (stamps.begin(), stamps.begin() + 1, stamps.end());

    return stamps;
}

/** Fails unless state is one that stampNextProgram produces between two of its changes. */
void expectStateThatExisted (const juce::ValueTree& state)
{
    ASSERT_TRUE (PluginState::isValidStateTree (state));
    const auto bank = state.getChildWithName (ids::presets);
    ASSERT_EQ (bank.getNumChildren(), numPrograms);

    int newest = std::numeric_limits<int>::min();

    for (const auto& program : bank)
        newest = std::max (newest, stampsInWritingOrder (program)[0]);

    int tornPrograms = 0;

    for (int p = 0; p < numPrograms; ++p)
    {
        SCOPED_TRACE ("program " + std::to_string (p) + " with the newest stamp " + std::to_string (newest));
        const auto stamps = stampsInWritingOrder (bank.getChild (p));
        const int stamp = stamps[0];

        // Each program holds the last step that selected it, no older.
        EXPECT_EQ (((stamp % numPrograms) + numPrograms) % numPrograms, p);
        EXPECT_TRUE (stamp > newest - numPrograms && stamp <= newest);

        // Written front to back: the new stamp, then what the previous visit left.
        size_t written = 1;

        while (written < stamps.size() && stamps[written] == stamp)
            ++written;

        for (size_t i = written; i < stamps.size(); ++i)
            EXPECT_EQ (stamps[i], stamp - numPrograms);

        if (written < stamps.size())
        {
            ++tornPrograms;
            EXPECT_EQ (stamp, newest) << "only the program being written may be half written";
        }
    }

    EXPECT_LE (tornPrograms, 1);

    const double instanceValue = instanceValueOf (state);
    const int current = state[ids::currentProgramIndex];

    if (tornPrograms > 0)
        EXPECT_EQ (instanceValue, newest - 1);
    else
        EXPECT_TRUE (instanceValue == newest || instanceValue == newest - 1) << instanceValue;

    // Selected, but nothing of the next step written yet.
    if (current == (newest + 1) % numPrograms)
        EXPECT_EQ (instanceValue, newest);
    else
        EXPECT_EQ (current, newest % numPrograms);
}

// Programs of the bank the layout test starts from; it then holds between this and two more.
constexpr int bankSize = 16;

/** Step s of the editing thread for layout changes: programs added, removed, appended, the
    bank and the whole state replaced, a program replaced by itself; the bank always holds
    consecutive stamps. */
void changeBankLayout (PluginState& state, int s, int& nextStamp)
{
    const int current = state.getCurrentProgramIndex();
    const auto currentStamp = state.getProgramMetadata (current, "name").getIntValue();

    switch ((s - 1) % 8)
    {
        case 0:
            state.addProgramTree (state.getNumPrograms(), makeStampedProgram (nextStamp++));
            break;
        case 1:
            state.removeProgramTree (0, 1);
            break;
        case 2:
            state.appendBankTree (makeStampedBank (nextStamp, 2));
            nextStamp += 2;
            break;
        case 3:
        case 4:
            state.removeProgramTree (0, state.getNumPrograms() - 1);
            break;
        case 5:
            state.setBankTree (makeStampedBank (nextStamp, bankSize));
            nextStamp += bankSize;
            break;
        case 6:
            state.setState (makeStateAround (makeStampedBank (nextStamp, bankSize), s % bankSize, 0.5));
            nextStamp += bankSize;
            break;
        default:
            state.setProgramTree (current, makeStampedProgram (currentStamp));
            break;
    }

    // Rewrites the values the program now current holds: no change, but edits all the same.
    const auto nowCurrentStamp = state.getProgramMetadata (state.getCurrentProgramIndex(), "name").getIntValue();

    for (int k = 0; k < numProgramParameters; ++k)
        state.parameterChanged (k, (float) nowCurrentStamp);
}

void expectWholeBank (const juce::ValueTree& state)
{
    ASSERT_TRUE (PluginState::isValidStateTree (state));
    const auto bank = state.getChildWithName (ids::presets);
    ASSERT_GE (bank.getNumChildren(), bankSize);
    ASSERT_LE (bank.getNumChildren(), bankSize + 2);

    const int first = stampsOf (bank.getChild (0))[0];

    for (int i = 0; i < bank.getNumChildren(); ++i)
        for (int stamp : stampsOf (bank.getChild (i)))
            ASSERT_EQ (stamp, first + i) << "program " << i;
}
}

TEST (StateConcurrency, CopiesTakenOnAnotherThreadWhileTheAudioThreadEdits_AreAlwaysWholeStates)
{
    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio ("Audio");
    PluginProcessorState state (provider, audio);
    const auto newProgram = PluginProcessorState::createPreset (provider.getDefaultPreset());

    juce::MemoryOutputStream savedChunk;
    state.copyState().writeToStream (savedChunk);

    std::atomic<bool> audioDone{ false };

    std::thread audioThread ([&]
                             {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (7);

        for (int round = 0; round < audioRounds; ++round)
        {
            audio.synchronize();

            for (int i = 0; i < 20; ++i)
                state.getParameterObject (random.nextInt (state.getNumParameters()))->setValue (random.nextFloat());

            switch (round % 8)
            {
                case 0: state.getProgramChangeManager().setTargetProgram (random.nextInt (state.getNumPrograms())); break;
                case 1: state.getMidiControl().assign (random.nextInt (131), random.nextInt (121), 0.0f, 1.0f); break;
                case 2: state.addProgramTree (state.getNumPrograms(), newProgram); break;
                case 3: state.removeProgramTree (random.nextInt (state.getNumPrograms()), 0); break;
                case 4: state.setProgramTree (random.nextInt (state.getNumPrograms()), newProgram); break;
                case 5: state.setCurrentProgramIndex (random.nextInt (state.getNumPrograms())); break;
                default: break;
            }

            buffer.clear();
            state.getProgramChangeManager().process (buffer);
        }

        audioDone = true; });

    int copies = 0;

    // The host's thread: take chunks and now and then restore one, as hosts do while playing.
    while (! audioDone)
    {
        const auto copy = state.copyState();
        ASSERT_TRUE (PluginState::isValidStateTree (copy));
        ASSERT_TRUE (PluginState::isValidBankTree (state.getBankTree()));

        if (++copies % 16 == 0)
            state.setStateInformation (savedChunk.getData(), (int) savedChunk.getDataSize());
    }

    audioThread.join();
    audio.synchronize();

    EXPECT_GT (copies, 0);
    EXPECT_TRUE (PluginState::isValidStateTree (state.copyState()));
}

TEST_F (EditedState, CopiesTakenWhileProgramsAreEditedAndSwitched_AreStatesThatExisted)
{
    CheckingListener listener ([] (const juce::ValueTree& copy)
                               { expectStateThatExisted (copy); });
    int registrations = 0;

    runWhileEditing ([this] (int s)
                     { stampNextProgram (state, s); },
                     [&] (int copy)
                     {
                         expectStateThatExisted (state.copyState());

                         // A registration hands out a copy of the moment it was made.
                         if (copy % 10 == 0)
                         {
                             ++registrations;
                             state.addListener (&listener, gui);
                             gui.synchronize();
                             state.removeListener (&listener);
                         }
                     });

    EXPECT_EQ (listener.statesChecked, registrations);
}

TEST_F (EditedState, CopiesTakenWhileProgramsAreAddedAndRemoved_HoldAWholeBank)
{
    state.setState (makeStateAround (makeStampedBank (0, bankSize), 0, 0.5));
    int nextStamp = bankSize;

    // Registered now and then, it is told on this thread about the layout changes made
    // meanwhile, each time with a copy of the tree.
    CheckingListener listener ([] (const juce::ValueTree& copy)
                               { expectWholeBank (copy); });

    runWhileEditing ([&] (int s)
                     { changeBankLayout (state, s, nextStamp); },
                     [&] (int copy)
                     {
                         const bool listening = copy % 10 == 0;

                         // The registration's own copy, then a few told about changes.
                         if (listening)
                             listener.listenFor (state, gui, 4);

                         expectWholeBank (state.copyState());

                         const auto bank = state.getBankTree();
                         EXPECT_FALSE (bank.getParent().isValid()) << "the bank copy stands alone";
                         expectWholeBank (makeStateAround (bank, 0, 0.5));

                         if (listening)
                             gui.synchronize();
                     });

    EXPECT_GT (listener.statesChecked, copiesToCheck / 10) << "layout changes were told too";
    state.removeListener (&listener);
}

TEST (StateConcurrency, MirroredEditsOnTheAudioThread_NeverWaitForAReaderInsideACopy)
{
    vf::ManualCallQueue audio ("Audio");
    StallingQueue host ("Host");
    PluginState state (audio, makeStateAround (makeStampedBank (0, numPrograms), 0, 0.0));

    juce::ValueTree registrationCopy;
    CheckingListener listener ([&] (const juce::ValueTree& copy)
                               { registrationCopy = copy.createCopy(); });

    // The host's thread registers and is held inside the copy's closing lock.
    host.armed = true;
    std::thread reader ([&]
                        { state.addListener (&listener, host); });
    ASSERT_TRUE (host.entered.wait (10000));

    std::atomic<bool> editsDone{ false };
    std::thread audioThread ([&]
                             {
        audio.synchronize();

        for (int k = 0; k < numProgramParameters; ++k)
            state.parameterChanged (k, 42.0f);

        state.parameterChanged (numProgramParameters, 42.0f);
        state.midiControlAssigned (7, 2, 0.0f, 1.0f);
        editsDone = true; });

    // Generous: an edit that does not wait is done in microseconds, one that waits never is.
    for (int waited = 0; waited < 2000 && ! editsDone; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_TRUE (editsDone) << "the audio thread waited for the reader";

    host.released.signal();
    reader.join();
    audioThread.join();
    host.synchronize();

    // The registration's copy is the state before the edits; the edits all reach the tree.
    ASSERT_TRUE (registrationCopy.isValid());
    EXPECT_EQ (stampsOf (registrationCopy.getChildWithName (ids::presets).getChild (0)), (std::vector<int> (numProgramParameters + 1, 0)));
    EXPECT_EQ (instanceValueOf (registrationCopy), 0.0);

    const auto after = state.copyState();
    const auto program = after.getChildWithName (ids::presets).getChild (0);
    EXPECT_EQ (stampsOf (program), (std::vector<int>{ 0, 42, 42, 42, 42, 42, 42, 42, 42 }));
    EXPECT_EQ (instanceValueOf (after), 42.0);
    EXPECT_TRUE (PluginState::hasMidiControls (program));

    state.removeListener (&listener);
}

TEST (StateConcurrency, AutomatingEveryParameterWhileAReaderIsStalled_NeverFillsTheEditListNorWaits)
{
    vf::ManualCallQueue audio ("Audio");
    StallingQueue host ("Host");
    PluginState state (audio, makeStateAround (makeStampedBank (0, numPrograms), 0, 0.0));

    CheckingListener listener ([] (const juce::ValueTree&) {});
    host.armed = true;
    std::thread reader ([&]
                        { state.addListener (&listener, host); });
    ASSERT_TRUE (host.entered.wait (10000));

    // Every parameter automated at every block for far longer than the list could hold
    // edits one by one; then one edit of another kind, which must still come after them.
    constexpr int blocks = 20000;
    std::atomic<bool> editsDone{ false };
    std::thread audioThread ([&]
                             {
        audio.synchronize();

        for (int block = 1; block <= blocks; ++block)
            for (int k = 0; k <= numProgramParameters; ++k)
                state.parameterChanged (k, (float) block);

        state.setProgramMetadata (0, "name", "after");
        editsDone = true; });

    for (int waited = 0; waited < 5000 && ! editsDone; ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_TRUE (editsDone) << "the audio thread waited for the reader";

    host.released.signal();
    reader.join();
    audioThread.join();
    host.synchronize();
    state.removeListener (&listener);

    const auto after = state.copyState();
    const auto program = after.getChildWithName (ids::presets).getChild (0);
    EXPECT_EQ (program[ids::name].toString(), "after");
    auto expectedStamps = std::vector<int> (numProgramParameters + 1, blocks);
    expectedStamps[0] = 0; // the untouched "info" text
    EXPECT_EQ (stampsOf (program), expectedStamps);
    EXPECT_EQ (instanceValueOf (after), (double) blocks);
}

namespace
{
/** The bytes a state tree is stored as, hashed: two trees are the same state when these agree. */
size_t hashOfBytes (const void* data, size_t size)
{
    return std::hash<std::string_view>() (std::string_view (static_cast<const char*> (data), size));
}

size_t hashOfTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return hashOfBytes (stream.getData(), stream.getDataSize());
}

/** The bytes the state writes for a host, hashed like hashOfTree. */
size_t hashOfWrittenState (const PluginState& state)
{
    juce::MemoryBlock written;
    state.writeState (written);
    return hashOfBytes (written.getData(), written.getSize());
}

/** One random step of the owner: the edits the audio thread makes to the state, each a single
    call, applied alike to the state under test and to a model that no other thread touches. */
void randomOwnerStep (PluginState& state, juce::Random& random, int step)
{
    const int numProgramsNow = state.getNumPrograms();

    switch (random.nextInt (10))
    {
        case 0:
            state.setCurrentProgramIndex (random.nextInt (numProgramsNow));
            break;
        case 1:
            state.midiControlAssigned (random.nextInt (131), random.nextInt (numProgramParameters), 0.0f, random.nextFloat());
            break;
        case 2:
            state.midiControlRemoved (random.nextInt (131), random.nextInt (numProgramParameters));
            break;
        case 3:
            state.setProgramMetadata (random.nextInt (numProgramsNow), "info", juce::String (step));
            break;
        case 4:
            state.addProgramTree (numProgramsNow, makeStampedProgram (step));
            break;
        case 5:
            if (numProgramsNow > 1)
                state.removeProgramTree (random.nextInt (numProgramsNow), random.nextInt (numProgramsNow));
            break;
        case 6:
            state.setProgramTree (random.nextInt (numProgramsNow), makeStampedProgram (step));
            break;
        default:
            state.parameterChanged (random.nextInt (numProgramParameters + 1), (float) step);
            break;
    }
}
}

TEST (StateConcurrency, CopiesTakenWhileTheOwnerMakesEveryKindOfEdit_EqualAStateThatExisted)
{
    // The owner drains its queue once, to own it, and never again: every change then comes
    // from a call below, so the model's tree after each call is a state the tree went through.
    vf::ManualCallQueue audio ("Audio"), modelQueue ("Model");
    const auto initial = makeStateAround (makeStampedBank (0, numPrograms), 0, 0.0);
    PluginState state (audio, initial);
    PluginState model (modelQueue, initial);

    std::mutex statesLock;
    std::unordered_set<size_t> statesThatExisted{ hashOfTree (model.getState()) };
    std::unordered_set<size_t> banksThatExisted{ hashOfTree (model.getState().getChildWithName (ids::presets)) };
    std::atomic<bool> ownerDone{ false };
    std::atomic<int> stepsRun{ 0 };

    std::thread owner ([&]
                       {
        audio.synchronize();
        modelQueue.synchronize();
        juce::Random forState (11), forModel (11);

        for (int step = 1; step <= 3000; ++step)
        {
            randomOwnerStep (state, forState, step);
            randomOwnerStep (model, forModel, step);

            const auto modelTree = model.getState();
            const auto stateHash = hashOfTree (modelTree);
            const auto bankHash = hashOfTree (modelTree.getChildWithName (ids::presets));

            {
                const std::lock_guard<std::mutex> hold (statesLock);
                statesThatExisted.insert (stateHash);
                banksThatExisted.insert (bankHash);
            }

            stepsRun = step;
        }

        ownerDone = true; });

    std::vector<size_t> copiedStates, copiedBanks;
    int overlapping = 0;

    while (! ownerDone)
    {
        const int before = stepsRun;
        copiedStates.push_back (hashOfTree (state.copyState()));
        copiedBanks.push_back (hashOfTree (state.getBankTree()));
        // The bytes written for a host, without a copy of the tree, likewise.
        copiedStates.push_back (hashOfWrittenState (state));
        overlapping += stepsRun != before ? 1 : 0;
    }

    owner.join();
    EXPECT_GT (overlapping, 10) << "copies overlapped the edits";

    for (size_t i = 0; i < copiedStates.size(); ++i)
        EXPECT_EQ (statesThatExisted.count (copiedStates[i]), 1u) << "copy " << i << " is a state that never existed";

    for (size_t i = 0; i < copiedBanks.size(); ++i)
        EXPECT_EQ (banksThatExisted.count (copiedBanks[i]), 1u) << "bank copy " << i << " is a bank that never existed";

    // Whatever the owner kept for later reaches the tree: both end in the same state.
    EXPECT_EQ (hashOfTree (state.copyState()), hashOfTree (model.getState()));
    EXPECT_EQ (hashOfWrittenState (state), hashOfTree (model.getState()));
}

TEST (StateConcurrency, EveryAudioSideEditAndRead_ReturnsWhileAHostReaderIsStalledAndARestoreWaits)
{
    vf::ManualCallQueue audio ("Audio");
    StallingQueue host ("Host");
    PluginState state (audio, makeStateAround (makeStampedBank (0, numPrograms), 0, 0.0));

    // Trees for the heavy edits, prepared off the audio thread as the processor prepares them.
    const auto program = makeStampedProgram (500);
    const auto appended = makeStampedBank (600, 2);
    const auto bank = makeStampedBank (700, numPrograms);
    const auto ownState = makeStateAround (makeStampedBank (800, numPrograms), 2, 8.0);
    const auto restored = makeStateAround (makeStampedBank (900, numPrograms), 1, 9.0);

    struct Case
    {
        const char* kind;
        std::function<void()> run;
    };

    std::atomic<float> readBack{ 0.0f };
    const std::vector<Case> cases = {
        { "parameter", [&]
          { state.parameterChanged (1, 42.0f); } },
        { "instance parameter", [&]
          { state.parameterChanged (numProgramParameters, 42.0f); } },
        { "controller", [&]
          {
              state.midiControlAssigned (7, 2, 0.0f, 1.0f);
              state.midiControlRemoved (7, 2);
              state.midiControlReset();
          } },
        { "program switch", [&]
          { state.setCurrentProgramIndex (5); } },
        { "metadata", [&]
          { state.setProgramMetadata (3, "info", "edited"); } },
        { "add", [&]
          { state.addProgramTree (2, program); } },
        { "remove", [&]
          { state.removeProgramTree (0, 1); } },
        { "replace program", [&]
          { state.setProgramTree (4, program); } },
        { "append bank", [&]
          { state.appendBankTree (appended); } },
        { "replace bank", [&]
          { state.setBankTree (bank.createCopy()); } },
        { "replace state", [&]
          { state.setState (ownState.createCopy()); } },
        { "reads", [&]
          {
              readBack = state.getProgramParameterValue (state.getCurrentProgramIndex(), 1) + (float) state.getNumPrograms() + (float) state.copyProgramTree (0).getNumChildren() + (float) state.getProgramMetadata (0, "info").length() + state.getStoredInstanceParameterValue (0);
          } },
    };

    // One host thread is held inside a copy, under the tree's read lock, as a preempted
    // thread would be; another restores a state and waits for it.
    CheckingListener listener ([] (const juce::ValueTree&) {});
    host.armed = true;
    std::thread reader ([&]
                        { state.addListener (&listener, host); });
    ASSERT_TRUE (host.entered.wait (10000));

    std::thread restorer ([&]
                          { state.setState (restored); });
    std::this_thread::sleep_for (std::chrono::milliseconds (20));

    std::atomic<int> casesDone{ 0 };
    std::atomic<bool> releaseAudio{ false };
    std::thread audioThread ([&]
                             {
        audio.synchronize();

        for (const auto& c : cases)
        {
            c.run();
            ++casesDone;
        }

        while (! releaseAudio)
            std::this_thread::yield();

        // The restore reaches the audio thread through its queue.
        audio.synchronize();
        state.parameterChanged (1, 77.0f); });

    // Generous: an edit that does not wait is done in microseconds, one that waits never is.
    for (int waited = 0; waited < 2000 && casesDone < (int) cases.size(); ++waited)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    EXPECT_EQ (casesDone, (int) cases.size()) << "the audio thread waited during: " << cases[(size_t) std::min (casesDone.load(), (int) cases.size() - 1)].kind;

    host.released.signal();
    reader.join();
    restorer.join();
    releaseAudio = true;
    audioThread.join();
    host.synchronize();
    state.removeListener (&listener);

    // The restore came last for the host: the audio thread's earlier edits belong to the tree
    // it replaced, and the edit after it lands on the restored tree, on both sides alike.
    auto expected = restored.createCopy();
    expected.getChildWithName (ids::presets).getChild (1).getChildWithName (ids::parameters).getChild (1).setProperty (ids::value, 77.0, nullptr);
    const auto copy = state.copyState();
    EXPECT_TRUE (copy.isEquivalentTo (expected));

    std::thread ([&]
                 {
        audio.synchronize();
        EXPECT_TRUE (state.getState().isEquivalentTo (expected)) << "the audio thread's own tree"; })
        .join();
}
