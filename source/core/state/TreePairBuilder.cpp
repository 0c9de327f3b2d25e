#include "core/state/TreePairBuilder.h"

#include "core/state/StoredValues.h"
#include "core/state/TreeReader.h"
#include "core/state/TreeStreamBuilder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace Halvorn
{
namespace
{
// Bytes of grandchildren that each further helper thread is started for; below this,
// starting one costs about as much as it saves.
constexpr size_t bytesPerHelper = 32 * 1024;

/** A grandchild of the root: where its bytes lie, and its node in either tree, attached
    but still empty until the thread that takes it fills it. */
struct Branch
{
    size_t start = 0;
    juce::ValueTree tree, copy;
    bool passed = true;
};

/** Builds the pair while the check walks the bytes: the root and its children as soon as
    their own bytes have passed (on the checking thread, attached before their children,
    so that no attachment walks a subtree), and each grandchild, once it has passed whole,
    as an empty node of its type that the next free thread fills. */
class PairBuilder : public TreeStreamProgress
{
public:
    PairBuilder (const uint8_t* bytes, int maxHelperThreads, const BranchCheck& branchCheck)
        : data (bytes)
        , maxHelpers ((size_t) std::max (0, maxHelperThreads))
        , check (branchCheck)
        , headerBuilder (bytes)
    {
    }

    ~PairBuilder() override
    {
        finish (false);
    }

    void headerChecked (int level, size_t start) override
    {
        headerBuilder.setPosition (start);
        int numChildren = 0;
        auto node = headerBuilder.buildNodeWithoutChildren (numChildren);
        auto copy = node.createCopy();

        if (level == 0)
        {
            pair.tree = node;
            pair.copy = copy;
        }
        else
        {
            pair.tree.appendChild (node, nullptr);
            pair.copy.appendChild (copy, nullptr);
        }

        child = node;
        childCopy = copy;
    }

    void grandchildChecked (size_t start, size_t end) override
    {
        headerBuilder.setPosition (start);
        Branch branch;
        branch.start = start;
        branch.tree = headerBuilder.buildTypeOnly();
        branch.copy = juce::ValueTree (branch.tree.getType());
        child.appendChild (branch.tree, nullptr);
        childCopy.appendChild (branch.copy, nullptr);

        {
            const std::lock_guard<std::mutex> lock (mutex);
            // A deque never moves what it holds, so the threads keep pointers into it.
            branches.push_back (std::move (branch));
        }

        branchBytes += end - start;
        workArrived.notify_one();

        if (helpers.size() < maxHelpers && branchBytes >= bytesPerHelper * (helpers.size() + 1))
            startHelper();
    }

    /** Ends the building: the caller takes what is left when the check passed, and drops
        what was not started otherwise; then waits for the helpers. */
    void finish (bool checkPassed)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            checkEnded = true;
            abandoned = ! checkPassed;
        }

        workArrived.notify_all();

        if (checkPassed)
            fillBranches();

        for (auto& helper : helpers)
            helper.join();

        helpers.clear();
    }

    /** The pair, once finish (true) has returned. */
    TreePair takePair()
    {
        for (const auto& branch : branches)
            if (! branch.passed)
                pair.failedBranches.push_back (branch.tree);

        // The branches brought their own values into range; what is left are the nodes of
        // the two levels above them.
        for (auto& built : { pair.tree, pair.copy })
        {
            clampStoredValuesOfNode (built);

            for (const auto& child : built)
                clampStoredValuesOfNode (child);
        }

        return std::move (pair);
    }

private:
    void startHelper()
    {
        try
        {
            helpers.emplace_back ([this] { fillBranches(); });
        }
        catch (const std::system_error&)
        {
            // The caller builds what this one would have.
            maxHelpers = helpers.size();
        }
    }

    /** The next branch nobody has taken, waiting for one while the check goes on; null
        once there is none left or the building is abandoned. */
    Branch* takeBranch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        workArrived.wait (lock, [this] { return nextToTake < branches.size() || checkEnded; });

        if (abandoned || nextToTake == branches.size())
            return nullptr;

        return &branches[nextToTake++];
    }

    void fillBranches()
    {
        TreeStreamBuilder builder (data);

        while (auto* branch = takeBranch())
        {
            builder.setPosition (branch->start);
            builder.fillNode (branch->tree);
            clampStoredValues (branch->tree);
            branch->copy.copyPropertiesFrom (branch->tree, nullptr);

            for (const auto& grandchild : branch->tree)
                branch->copy.appendChild (grandchild.createCopy(), nullptr);

            branch->passed = ! check || check (branch->tree);
        }
    }

    const uint8_t* data;
    size_t maxHelpers;
    const BranchCheck& check;

    // Used by the checking thread only.
    TreeStreamBuilder headerBuilder;
    TreePair pair;
    juce::ValueTree child, childCopy;
    size_t branchBytes = 0;
    std::vector<std::thread> helpers;

    std::mutex mutex;
    std::condition_variable workArrived;
    std::deque<Branch> branches;
    size_t nextToTake = 0;
    bool checkEnded = false, abandoned = false;
};
}

TreePair readTreePairChecked (const void* data, size_t size, int maxHelperThreads, const BranchCheck& check)
{
    if (data == nullptr || size == 0)
        return {};

    PairBuilder builder (static_cast<const uint8_t*> (data), maxHelperThreads, check);
    const bool wellFormed = isWellFormedTreeStream (data, size, &builder);
    builder.finish (wellFormed);
    return wellFormed ? builder.takePair() : TreePair{};
}
}
