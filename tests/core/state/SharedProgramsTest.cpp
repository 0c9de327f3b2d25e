// The factory programs are kept once per process and shared by every instance's state until
// an instance edits one: what each instance sees, edits and saves stays its own.

#include "AllocationCounter.h"
#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/SharedPrograms.h"
#include "core/state/StateTreeIds.h"
#include "core/threads/ManualCallQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace ids = Halvorn::StateTreeIds;
using Halvorn::PluginProcessorState;
using VelmoraTest::ScopedAllocationCounter;

namespace
{
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** Runs read on a thread of its own, as a host or the editor reads the state. */
template <class Read>
auto onAnotherThread (Read&& read)
{
    decltype (read()) result;
    std::thread reader ([&]
                        { result = read(); });
    reader.join();
    return result;
}

/** A processor-side state built from the factory presets, on an "Audio" queue whose thread
    is the test's: its edits are the audio thread's own. */
struct FactoryState
{
    FactoryState()
    {
        audio.synchronize();
    }

    ~FactoryState()
    {
        audio.synchronize();
    }

    /** Sets a parameter as the host's automation does and lets the state hear it. */
    void setParameter (int index, float value)
    {
        state.getParameterObject (index)->setValue (value);
        audio.synchronize();
    }

    float storedValue (int program, int parameter) const
    {
        return (float) (double) state.getProgramTree (program).getChildWithName (ids::parameters).getChild (parameter)[ids::value];
    }

    Halvorn::VelmoraPresetProvider provider;
    vf::ManualCallQueue audio{ "Audio" };
    PluginProcessorState state{ provider, audio };
};

const Halvorn::VelmoraPresetProvider factory;
}

TEST (SharedFactoryPrograms, AFurtherInstanceSharesTheFactoryProgramsInsteadOfCopyingThem)
{
    // The first state builds what every later one shares.
    FactoryState first;

    int allocationsOfOneBank = 0;
    {
        const ScopedAllocationCounter counter;
        const auto bank = PluginProcessorState::createState (factory);
        allocationsOfOneBank = counter.count();
    }

    int allocationsOfAFurtherState = 0;
    std::unique_ptr<FactoryState> further;
    {
        const ScopedAllocationCounter counter;
        further = std::make_unique<FactoryState>();
        allocationsOfAFurtherState = counter.count();
    }

    // It used to build the bank and copy it twice, its two copies of the state.
    EXPECT_LT (allocationsOfAFurtherState, allocationsOfOneBank / 10);
    EXPECT_EQ (bytesOf (further->state.copyState()), bytesOf (PluginProcessorState::createState (factory)));
}

TEST (SharedFactoryPrograms, EditsReachOnlyTheInstanceThatMadeThem)
{
    FactoryState edited, untouched;
    const auto factoryState = PluginProcessorState::createState (factory);
    const float factoryValue = (float) (double) factoryState.getChildWithName (ids::presets).getChild (0).getChildWithName (ids::parameters).getChild (5)[ids::value];
    const float newValue = factoryValue == 0.25f ? 0.75f : 0.25f;

    edited.setParameter (5, newValue);
    edited.state.getMidiControl().assign (21, 7, 0.0f, 1.0f);
    edited.audio.synchronize();
    edited.state.setProgramMetadata (3, "name", "Renamed");

    EXPECT_EQ (edited.storedValue (0, 5), newValue);
    EXPECT_TRUE (Halvorn::PluginState::hasMidiControls (edited.state.getProgramTree (0)));
    EXPECT_EQ (edited.state.getProgramMetadata (3, "name"), "Renamed");

    for (const auto* other : { &untouched, &edited })
        for (const int program : { 1, 2, 4 })
            EXPECT_TRUE (other->state.getProgramTree (program).isEquivalentTo (factoryState.getChildWithName (ids::presets).getChild (program))) << program;

    EXPECT_EQ (untouched.storedValue (0, 5), factoryValue);
    EXPECT_FALSE (Halvorn::PluginState::hasMidiControls (untouched.state.getProgramTree (0)));
    EXPECT_EQ (untouched.state.getProgramMetadata (3, "name"), factory.getPreset (3).getName());
    EXPECT_EQ (bytesOf (untouched.state.copyState()), bytesOf (factoryState));

    // What the host saves, read on its own thread, holds the edits and every other program.
    auto expected = factoryState.createCopy();
    auto program0 = expected.getChildWithName (ids::presets).getChild (0);
    program0.getChildWithName (ids::parameters).getChild (5).setProperty (ids::value, (double) newValue, nullptr);
    program0.getChildWithName (ids::midi).getChildWithName (ids::controllers).appendChild (juce::ValueTree (ids::controller, { { ids::tag, 21 } }, { juce::ValueTree (ids::entry, { { ids::tag, 7 }, { ids::min, 0.0 }, { ids::max, 1.0 } }) }), nullptr);
    expected.getChildWithName (ids::presets).getChild (3).setProperty (ids::name, "Renamed", nullptr);

    const auto saved = onAnotherThread ([&]
                                        {
        juce::MemoryBlock chunk;
        edited.state.writeState (chunk);
        return chunk; });

    EXPECT_EQ (saved, bytesOf (expected));
    EXPECT_EQ (bytesOf (onAnotherThread ([&]
                                         { return edited.state.copyState(); })),
               bytesOf (expected));
    EXPECT_EQ (bytesOf (edited.state.copyState()), bytesOf (expected)) << "the audio thread's own copy";

    // A new instance still starts from the factory programs.
    FactoryState later;
    EXPECT_EQ (bytesOf (later.state.copyState()), bytesOf (factoryState));
}

TEST (SharedFactoryPrograms, CopiesHandedOutHoldEveryProgramItself)
{
    FactoryState fresh;
    const auto factoryState = PluginProcessorState::createState (factory);
    const auto factoryBank = factoryState.getChildWithName (ids::presets);

    const auto bankElsewhere = onAnotherThread ([&]
                                                { return fresh.state.getBankTree(); });
    const auto programElsewhere = onAnotherThread ([&]
                                                   { return fresh.state.copyProgramTree (7); });

    EXPECT_EQ (bytesOf (bankElsewhere), bytesOf (factoryBank));
    EXPECT_EQ (bytesOf (fresh.state.getBankTree()), bytesOf (factoryBank));
    EXPECT_EQ (bytesOf (programElsewhere), bytesOf (factoryBank.getChild (7)));
    EXPECT_EQ (bytesOf (fresh.state.copyProgramTree (7)), bytesOf (factoryBank.getChild (7)));

    // A copy can be changed freely without reaching any instance.
    auto copy = fresh.state.copyProgramTree (7);
    copy.setProperty (ids::name, "Changed", nullptr);
    copy.getChildWithName (ids::parameters).getChild (0).setProperty (ids::value, 0.5, nullptr);

    FactoryState other;
    EXPECT_EQ (bytesOf (other.state.copyProgramTree (7)), bytesOf (factoryBank.getChild (7)));
    EXPECT_EQ (bytesOf (fresh.state.copyProgramTree (7)), bytesOf (factoryBank.getChild (7)));
}

TEST (SharedFactoryPrograms, ABankAppendedFromAnotherThreadLeavesTheFactoryProgramsSharedAndEditsApart)
{
    FactoryState appended, untouched;
    const auto factoryState = PluginProcessorState::createState (factory);
    auto bank = juce::ValueTree (ids::presets);

    for (const int program : { 1, 2 })
    {
        auto copy = factoryState.getChildWithName (ids::presets).getChild (program).createCopy();
        copy.setProperty (ids::name, "Imported " + juce::String (program), nullptr);
        bank.appendChild (copy, nullptr);
    }

    // Prepared where the editor prepares it, taken in by the state's own thread.
    auto prepared = onAnotherThread ([&]
                                     { return appended.state.prepareBank (bank, false); });
    ASSERT_TRUE (appended.state.appendPreparedBankTree (prepared));
    appended.audio.synchronize();

    auto expected = factoryState.createCopy();

    for (const auto& program : bank)
        expected.getChildWithName (ids::presets).appendChild (program.createCopy(), nullptr);

    EXPECT_EQ (bytesOf (appended.state.copyState()), bytesOf (expected));
    EXPECT_EQ (bytesOf (onAnotherThread ([&]
                                         { return appended.state.copyState(); })),
               bytesOf (expected));

    // The factory programs came along as the shared programs they were, not as copies.
    const auto programs = appended.state.getState().getChildWithName (ids::presets);
    EXPECT_TRUE (Halvorn::SharedPrograms::isStandIn (programs.getChild (1)));
    EXPECT_FALSE (Halvorn::SharedPrograms::isStandIn (programs.getChild (programs.getNumChildren() - 1)));

    // An edit of the current program afterwards reaches both copies of this instance only.
    const float factoryValue = appended.storedValue (0, 5);
    const float newValue = factoryValue == 0.25f ? 0.75f : 0.25f;
    appended.setParameter (5, newValue);
    expected.getChildWithName (ids::presets).getChild (0).getChildWithName (ids::parameters).getChild (5).setProperty (ids::value, (double) newValue, nullptr);

    EXPECT_EQ (bytesOf (appended.state.copyState()), bytesOf (expected));
    EXPECT_EQ (bytesOf (onAnotherThread ([&]
                                         { return appended.state.copyState(); })),
               bytesOf (expected));
    EXPECT_EQ (bytesOf (untouched.state.copyState()), bytesOf (factoryState));
}
