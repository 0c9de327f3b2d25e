/*
 * Checks the state tree built from the factory presets at three depths: the root's properties,
 * each program against the preset it came from, and a round trip through bytes. A second test
 * takes a single preset and pins the order of its properties and children, which looking them up
 * by name would not reveal.
 */
#include "core/state/PluginProcessorState.h"
#include "core/state/PluginState.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"
#include "core/presets/VelmoraPresetProvider.h"

#include <gtest/gtest.h>

using namespace Halvorn;
namespace ids = Halvorn::StateTreeIds;

TEST (StateBuilder, FreshStateHoldsTheFactoryBank)
{
    VelmoraPresetProvider provider;
    auto state = PluginProcessorState::createState (provider);

    EXPECT_EQ (state.getType(), ids::state);
    EXPECT_EQ (state[ids::version], juce::var (0));
    EXPECT_EQ (state[ids::currentProgramIndex], juce::var (0));
    // Comparing two vars converts between number types, so a stored 0.0 would also equal var (0);
    // the type needs its own check.
    EXPECT_TRUE (state[ids::version].isInt());
    EXPECT_TRUE (PluginState::isValidStateTree (state));

    auto presets = state.getChildWithName (ids::presets);
    // Stops the test on a wrong count, since the loop below uses each child's index to ask the
    // provider for a preset.
    ASSERT_EQ (presets.getNumChildren(), 254);

    for (int i = 0; i < presets.getNumChildren(); ++i)
    {
        auto preset = presets.getChild (i);
        const auto& source = provider.getPreset (i);
        ASSERT_EQ (preset[ids::name].toString(), source.getName()) << i;
        ASSERT_EQ (preset[ids::version].toString(), "1.2.5") << i;
        ASSERT_EQ (preset.getChildWithName (ids::midi).getChildWithName (ids::controllers).getNumChildren(), 0) << i;

        auto parameters = preset.getChildWithName (ids::parameters);
        ASSERT_EQ (parameters.getNumChildren(), 121) << i;

        for (int k = 0; k < 121; ++k)
        {
            auto parameter = parameters.getChild (k);
            ASSERT_EQ (parameter[ids::tag], juce::var (k));
            ASSERT_TRUE (parameter[ids::value].isDouble());
            // The exact comparison holds because a float widened to double and narrowed again
            // keeps its value.
            ASSERT_EQ ((float) parameter[ids::value], source.getParameterValue (k)) << i << "/" << k;
        }
    }

    // Instance parameters sit beside the bank, not in a program, and their tags carry on after the
    // programs' 0 to 120.
    auto instance = state.getChildWithName (ids::parameters);
    ASSERT_EQ (instance.getNumChildren(), 1);
    EXPECT_EQ (instance.getChild (0)[ids::tag], juce::var (121));
    EXPECT_EQ ((double) instance.getChild (0)[ids::value], 0.5);

    // The whole factory state passes the checked reader it will come back through.
    juce::MemoryOutputStream chunk;
    state.writeToStream (chunk);
    EXPECT_TRUE (readTreeChecked (chunk.getData(), chunk.getDataSize()).isEquivalentTo (state));
}

TEST (StateBuilder, PresetPropertiesComeInTheirWrittenOrder)
{
    VelmoraPresetProvider provider;
    auto init = PluginProcessorState::createPreset (provider.getDefaultPreset());

    // writeToStream writes properties in the order the tree holds them, so a different order would
    // change the saved bytes.
    const juce::Identifier expected[]{ ids::name, ids::category, ids::author, ids::url, ids::info, ids::version };
    // The loop looks at six names only, so a seventh property would go unnoticed without this
    // count.
    ASSERT_EQ (init.getNumProperties(), 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (init.getPropertyName (i), expected[i]);

    EXPECT_EQ (init[ids::name].toString(), "Init");
    EXPECT_EQ (init[ids::category].toString(), "Init");
    EXPECT_EQ (init.getChild (0).getType(), ids::midi);
    EXPECT_EQ (init.getChild (1).getType(), ids::parameters);
    EXPECT_TRUE (PluginState::isValidProgramTree (init));
}
