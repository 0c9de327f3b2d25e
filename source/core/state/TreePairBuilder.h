#pragma once

#include "core/state/TreeReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Halvorn
{
/** Two equal trees that share no node, built from the same bytes. */
struct TreePair
{
    juce::ValueTree tree, copy;
    /** The grandchildren of tree's root that failed the check given to the builder. */
    std::vector<juce::ValueTree> failedBranches;

    /** True unless branch, of tree, is one of failedBranches. */
    bool branchPassed (const juce::ValueTree& branch) const
    {
        return std::find (failedBranches.begin(), failedBranches.end(), branch) == failedBranches.end();
    }
};

/** Tells whether a grandchild of the root is acceptable, right after it was built. */
using BranchCheck = std::function<bool (const juce::ValueTree& branch)>;

/** The tree of a stream that isWellFormedTreeStream has accepted, twice: each what
    buildTreeFromCheckedStream gives, sharing no node (texts are shared, as a deep copy
    shares them). outline is the one the check gave. Up to maxHelperThreads threads
    besides the caller share the work: the grandchildren of the root (the programs of a
    bank) are dealt out among them in runs of about equal bytes, each built and copied by
    the thread that took it, which also runs check on it while its nodes are at hand. The
    caller waits for them all. Only for checked bytes: it trusts every count and length. */
TreePair buildTreePairFromCheckedStream (const uint8_t* data, size_t size, const TreeStreamOutline& outline, int maxHelperThreads, const BranchCheck& check);
}
