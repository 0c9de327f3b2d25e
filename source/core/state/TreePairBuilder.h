#pragma once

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
    /** The grandchildren of tree's root that failed the check given to the reader. */
    std::vector<juce::ValueTree> failedBranches;

    /** True unless branch, of tree, is one of failedBranches. */
    bool branchPassed (const juce::ValueTree& branch) const
    {
        return std::find (failedBranches.begin(), failedBranches.end(), branch) == failedBranches.end();
    }
};

/** Tells whether a grandchild of the root is acceptable, right after it was built. */
using BranchCheck = std::function<bool (const juce::ValueTree& branch)>;

/** The tree the bytes hold, twice, when isWellFormedTreeStream accepts them (each what
    readTreeChecked gives, stored values brought into range, sharing no node; texts are
    shared, as a deep copy shares them);
    otherwise an empty pair. The grandchildren of the root (the programs of a bank) are
    built while the calling thread is still checking the bytes that follow them: up to
    maxHelperThreads threads take each one as soon as its bytes have passed, build it in
    both trees, and run check on it while its nodes are at hand. A helper is started only
    for every 32 KB of such bytes, and the caller builds what is left once its check ends.
    Whatever was built is thrown away when the check fails. */
TreePair readTreePairChecked (const void* data, size_t size, int maxHelperThreads, const BranchCheck& check);
}
