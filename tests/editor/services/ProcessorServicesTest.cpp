/*
 * Checks that the editor's requests to the processor are queued and take effect only when audio is
 * rendered. Each test prepares a processor, sends requests through the services object, renders,
 * and compares state copies taken before and after. Changes to the bank are there after one short
 * render, while a change of the current program needs a longer one because it waits for a fade.
 */
#include "core/processor/ProcessorTestUtils.h"

#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "editor/services/ProcessorServicesForVelmora.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;
namespace ids = Halvorn::StateTreeIds;

namespace
{
// Builds a complete program from the provider's default preset, since a bare preset node is
// refused, as a test below shows.
juce::ValueTree programNamed (const juce::String& name)
{
    VelmoraPresetProvider provider;
    auto program = PluginProcessorState::createPreset (provider.getDefaultPreset());
    program.setProperty (ids::name, name, nullptr);
    return program;
}

// An index outside the bank gives an empty string, because JUCE returns an invalid tree for a
// missing child.
juce::String nameOf (const juce::ValueTree& state, int program)
{
    return state.getChildWithName (ids::presets).getChild (program)[ids::name].toString();
}

int numPrograms (const juce::ValueTree& state)
{
    return state.getChildWithName (ids::presets).getNumChildren();
}
}

TEST (ProcessorServices, TwoQuickAppendAndSelectRequestsLandInOrderAndSelectTheSecond)
{
    ProcessorHarness rig;
    rig.prepare();
    ProcessorServicesForVelmora services (*rig.processor);

    const int before = numPrograms (services.getStateCopy());
    services.appendAndSelectProgram (programNamed ("First"));
    services.appendAndSelectProgram (programNamed ("Second"));

    // Nothing changes before the audio thread has run.
    EXPECT_EQ (numPrograms (services.getStateCopy()), before);

    // One short render carries out both requests. The second target replaces the first, but the
    // current program has not switched yet.
    rig.render (256);
    auto state = services.getStateCopy();
    ASSERT_EQ (numPrograms (state), before + 2);
    EXPECT_EQ (nameOf (state, before), "First");
    EXPECT_EQ (nameOf (state, before + 1), "Second");
    EXPECT_EQ (rig.processor->state.getProgramChangeManager().getTargetProgram(), before + 1);

    // Once the fade has run through, the second program is the current one.
    rig.renderSamples (8192, 512);
    EXPECT_EQ ((int) services.getStateCopy()[ids::currentProgramIndex], before + 1);
}

TEST (ProcessorServices, AppendAndSelectRefusesATreeThatIsNoProgram)
{
    ProcessorHarness rig;
    rig.prepare();
    ProcessorServicesForVelmora services (*rig.processor);

    const auto before = services.getStateCopy();
    services.appendAndSelectProgram ({});
    // This node has the right type but no content, so the type alone must not be enough.
    services.appendAndSelectProgram (juce::ValueTree (ids::preset));
    // Long enough for a wrongly accepted program to be appended and become current, so that the
    // comparison would notice it.
    rig.renderSamples (4096, 512);

    const auto after = services.getStateCopy();
    EXPECT_EQ (numPrograms (after), numPrograms (before));
    EXPECT_EQ ((int) after[ids::currentProgramIndex], (int) before[ids::currentProgramIndex]);
}

TEST (ProcessorServices, ProgramListRequestsReachTheProcessorAtTheNextBlock)
{
    ProcessorHarness rig;
    rig.prepare();
    ProcessorServicesForVelmora services (*rig.processor);
    const int before = numPrograms (services.getStateCopy());

    // The requests run in this order, and each index refers to the bank the previous one left. The
    // insertion moves the old program 0 to 1, where it is replaced, and the old program 1 to 2,
    // where its category changes. Removing 3 leaves those places alone and brings the count back
    // to before.
    services.addProgram (0, programNamed ("Inserted"));
    services.setProgramTree (1, programNamed ("Replaced"));
    services.setProgramMetadata (2, "category", "Odd");
    services.removeProgram (3, 4);
    rig.render (256);

    const auto state = services.getStateCopy();
    EXPECT_EQ (numPrograms (state), before);
    EXPECT_EQ (nameOf (state, 0), "Inserted");
    EXPECT_EQ (nameOf (state, 1), "Replaced");
    EXPECT_EQ (state.getChildWithName (ids::presets).getChild (2)[ids::category].toString(), "Odd");

    // The bank must have at least six programs for index 5 to exist.
    services.setTargetProgram (5);
    rig.renderSamples (8192, 512);
    EXPECT_EQ ((int) services.getStateCopy()[ids::currentProgramIndex], 5);
}
