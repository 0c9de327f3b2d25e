#include "core/state/TreePairBuilder.h"

#include "core/state/TreeStreamBuilder.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace Halvorn
{
namespace
{
// Fewest bytes of grandchildren a helper thread is started for; below this, starting it
// costs about as much as it saves.
constexpr size_t minBytesPerHelper = 32 * 1024;

/** A grandchild of the root: where its bytes lie, and its node in either tree, attached
    but still empty until its thread fills it. */
struct Branch
{
    size_t start = 0, end = 0;
    juce::ValueTree tree, copy;
    bool passed = true;
};

void fillBranches (const uint8_t* data, std::vector<Branch>& branches, size_t first, size_t last, const BranchCheck& check)
{
    TreeStreamBuilder builder (data);

    for (auto i = first; i < last; ++i)
    {
        auto& branch = branches[i];
        builder.setPosition (branch.start);
        builder.fillNode (branch.tree);
        branch.copy.copyPropertiesFrom (branch.tree, nullptr);

        for (const auto& child : branch.tree)
            branch.copy.appendChild (child.createCopy(), nullptr);

        branch.passed = ! check || check (branch.tree);
    }
}

/** Where each of numRuns runs of branches ends, so that each holds about the same bytes. */
std::vector<size_t> splitIntoRuns (const std::vector<Branch>& branches, size_t numRuns)
{
    size_t totalBytes = 0;

    for (const auto& branch : branches)
        totalBytes += branch.end - branch.start;

    std::vector<size_t> ends;
    size_t bytesSoFar = 0, index = 0;

    for (size_t run = 1; run <= numRuns; ++run)
    {
        const auto target = totalBytes / numRuns * run;

        while (index < branches.size() && (run == numRuns || bytesSoFar < target))
        {
            bytesSoFar += branches[index].end - branches[index].start;
            ++index;
        }

        ends.push_back (index);
    }

    return ends;
}
}

TreePair buildTreePairFromCheckedStream (const uint8_t* data, size_t size, const TreeStreamOutline& outline, int maxHelperThreads, const BranchCheck& check)
{
    if (data == nullptr || size == 0)
        return {};

    // The root and its children are built here, without their children, and attached;
    // so are the grandchildren, as empty nodes of their type, which the threads then fill.
    // No node is attached after its children, so no attachment walks a subtree.
    TreeStreamBuilder builder (data);
    int numChildren = 0;
    TreePair pair;
    pair.tree = builder.buildNodeWithoutChildren (numChildren);
    pair.copy = pair.tree.createCopy();

    juce::ValueTree child, childCopy;
    std::vector<Branch> branches;
    branches.reserve (outline.nodes.size());
    size_t branchBytes = 0;

    for (size_t i = 0; i < outline.nodes.size(); ++i)
    {
        const auto& node = outline.nodes[i];
        builder.setPosition (node.start);

        if (node.level == 1)
        {
            child = builder.buildNodeWithoutChildren (numChildren);
            childCopy = child.createCopy();
            pair.tree.appendChild (child, nullptr);
            pair.copy.appendChild (childCopy, nullptr);
            continue;
        }

        Branch branch;
        branch.start = node.start;
        branch.end = i + 1 < outline.nodes.size() ? outline.nodes[i + 1].start : size;
        branch.tree = builder.buildTypeOnly();
        branch.copy = juce::ValueTree (branch.tree.getType());
        child.appendChild (branch.tree, nullptr);
        childCopy.appendChild (branch.copy, nullptr);
        branchBytes += branch.end - branch.start;
        branches.push_back (std::move (branch));
    }

    const auto numHelpers = (size_t) std::clamp ((int) (branchBytes / minBytesPerHelper), 0, std::max (0, maxHelperThreads));
    const auto runEnds = splitIntoRuns (branches, numHelpers + 1);

    // The caller takes the first run; a helper that cannot be started leaves its run to it.
    std::vector<std::thread> helpers;
    std::vector<size_t> runsLeftToCaller;

    for (size_t run = 1; run <= numHelpers; ++run)
    {
        try
        {
            helpers.emplace_back (fillBranches, data, std::ref (branches), runEnds[run - 1], runEnds[run], std::cref (check));
        }
        catch (const std::system_error&)
        {
            runsLeftToCaller.push_back (run);
        }
    }

    fillBranches (data, branches, 0, runEnds[0], check);

    for (auto run : runsLeftToCaller)
        fillBranches (data, branches, runEnds[run - 1], runEnds[run], check);

    for (auto& helper : helpers)
        helper.join();

    for (const auto& branch : branches)
        if (! branch.passed)
            pair.failedBranches.push_back (branch.tree);

    return pair;
}
}
