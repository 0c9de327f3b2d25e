/*
 * Frees a large tree on several threads. The widest node near the root gives up its children to a
 * vector, the emptied rest is let go, and the vector is cut into runs that the helpers and the
 * caller clear side by side. The runs never overlap, so no lock is needed, and the helpers are
 * joined before the vector goes.
 */
#include "core/state/TreeRelease.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace Halvorn
{
namespace
{
// Fewest children of one node a helper thread is started for: a factory program has about
// 130 nodes, so this is about 8,000 nodes a thread.
constexpr int minChildrenPerHelper = 64;

/** The node with the most children among tree and its children. */
juce::ValueTree widestNode (const juce::ValueTree& tree)
{
    auto widest = tree;

    for (const auto& child : tree)
        if (child.getNumChildren() > widest.getNumChildren())
            widest = child;

    return widest;
}

void dropRange (std::vector<juce::ValueTree>& nodes, size_t first, size_t last)
{
    for (auto i = first; i < last; ++i)
        nodes[i] = {};
}
}

void releaseTreeAcrossThreads (juce::ValueTree& tree, int maxHelperThreads)
{
    auto released = std::move (tree);
    auto widest = widestNode (released);
    const int numChildren = widest.getNumChildren();
    // One share is the caller's, hence the minus one: 200 children give 200 / 64 - 1 = 2 helpers,
    // fewer than 128 give none.
    const int numHelpers = std::clamp (numChildren / minChildrenPerHelper - 1, 0, std::max (0, maxHelperThreads));

    if (numHelpers == 0)
        return;

    std::vector<juce::ValueTree> children;
    children.reserve ((size_t) numChildren);

    for (const auto& child : widest)
        children.push_back (child);

    // The vector now holds the children, so dropping the parent frees none of them here.
    widest.removeAllChildren (nullptr);
    widest = {};
    released = {};

    const auto runLength = children.size() / (size_t) (numHelpers + 1);
    std::vector<std::thread> helpers;

    for (int run = 1; run <= numHelpers; ++run)
    {
        const auto first = runLength * (size_t) run;
        // The last run takes the remainder: 200 children and two helpers give 66, 66 and 68.
        const auto last = run == numHelpers ? children.size() : first + runLength;

        try
        {
            helpers.emplace_back (dropRange, std::ref (children), first, last);
        }
        catch (const std::system_error&)
        {
            dropRange (children, first, last);
        }
    }

    dropRange (children, 0, runLength);

    for (auto& helper : helpers)
        helper.join();
}
}
