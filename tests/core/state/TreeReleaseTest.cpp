/*
 * Builds a full state tree, releases it with no helper threads and then with three, and checks
 * that two nodes still referenced from outside keep their content.
 */
#include "core/presets/VelmoraPresetProvider.h"
#include "core/state/PluginProcessorState.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeRelease.h"

#include <gtest/gtest.h>

using namespace Halvorn;

TEST (TreeRelease, NodesHeldElsewhereLiveOnWhateverTheNumberOfThreads)
{
    for (const int helpers : { 0, 3 })
    {
        auto state = PluginProcessorState::createState (VelmoraPresetProvider());
        auto presets = state.getChildWithName (StateTreeIds::presets);
        auto heldProgram = presets.getChild (100);
        auto heldParameter = presets.getChild (200).getChildWithName (StateTreeIds::parameters).getChild (7);
        // Deep copies share no node with the tree, so they still show the old content if the
        // release changes a held node.
        const auto programBefore = heldProgram.createCopy();
        const auto parameterBefore = heldParameter.createCopy();
        presets = {};

        releaseTreeAcrossThreads (state, helpers);

        EXPECT_FALSE (state.isValid());
        EXPECT_TRUE (heldProgram.isEquivalentTo (programBefore)) << helpers << " helpers";
        EXPECT_TRUE (heldParameter.isEquivalentTo (parameterBefore)) << helpers << " helpers";
    }
}
