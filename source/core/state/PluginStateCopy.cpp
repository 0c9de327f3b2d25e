#include "core/state/PluginState.h"

#include "core/state/StateTreeIds.h"
#include "core/state/TreeCapture.h"

#include <algorithm>
#include <functional>

namespace Halvorn
{
namespace ids = StateTreeIds;

namespace
{
// Passes over the whole bank a copy may start before it gives up on short locks; a pass is
// abandoned whenever programs are added or removed meanwhile.
constexpr int maxBankPasses = 3;

// Rounds of copying again, one short lock each, the programs edited during a pass.
constexpr int maxRefreshRounds = 3;

// Edited programs the closing lock captures again itself; with more, they are refreshed one
// by one first, so that lock stays as short as a couple of program captures.
constexpr int maxProgramsInClosingLock = 2;

// Room reserved for one program before its first capture: a factory program has 125 nodes
// and about 250 properties.
constexpr size_t initialNodesPerProgram = 256;
constexpr size_t initialPropertiesPerProgram = 512;
}

/** Copies the state tree while its owner goes on editing it. The bank is captured one
    program per short read lock, noting each program's version; a closing read lock then
    captures again the few programs whose version moved and the small top level of the
    tree, so the copy is the tree as it was at that closing moment. The trees are built
    outside the locks. Should programs keep being added or removed, or edited faster than
    they can be captured, the tree is finally captured whole under one lock: still correct,
    only the owner may then wait for the capture of the whole tree. */
class PluginState::ConsistentCopy
{
public:
    /** Runs under the closing read lock with the finished copy, for a caller that must do
        something at the very moment the copy stands for. */
    using ClosingStep = std::function<void (const juce::ValueTree& copy)>;

    /** Copies the readers' tree of stateToCopy. */
    explicit ConsistentCopy (const PluginState& stateToCopy)
        : state (stateToCopy)
    {
    }

    juce::ValueTree take (const ClosingStep& closingStep)
    {
        // Edits the owner kept while readers held the tree belong to the copy too.
        state.catchUpReaders();

        for (int pass = 0; pass < maxBankPasses; ++pass)
        {
            const auto bankCopied = copyBank();

            if (bankCopied == Outcome::layoutChanged)
                continue;

            for (int round = 0;; ++round)
            {
                const auto closed = tryToClose (closingStep, round == maxRefreshRounds);

                if (closed == Outcome::done)
                    return result;

                if (closed == Outcome::layoutChanged || ! refreshEditedPrograms())
                    break;
            }
        }

        return captureWhole (closingStep);
    }

private:
    enum class Outcome
    {
        done,
        layoutChanged,
        tooManyEdited
    };

    // The version readers below run under the read lock.
    juce::uint32 versionOf (int position) const
    {
        const auto& versions = state.programVersions;
        return position < (int) versions.size() ? versions[(size_t) position] : 0;
    }

    bool layoutKept() const
    {
        return state.bankLayoutVersion == layoutVersion;
    }

    /** Clears scratch and makes room for numPrograms programs; outside the lock. */
    void prepare (TreeCapture& scratch, size_t numPrograms)
    {
        scratch.clear();
        scratch.reserveMore (numPrograms * nodesPerProgram, numPrograms * propertiesPerProgram);
    }

    /** Captures program position into programCapture; under the read lock. */
    void capture (int position)
    {
        const auto nodesBefore = programCapture.getNumNodes();
        const auto propertiesBefore = programCapture.getNumProperties();
        programCapture.append (liveBank.getChild (position));
        seenVersions[(size_t) position] = versionOf (position);
        nodesPerProgram = std::max (nodesPerProgram, programCapture.getNumNodes() - nodesBefore);
        propertiesPerProgram = std::max (propertiesPerProgram, programCapture.getNumProperties() - propertiesBefore);
    }

    /** Replaces the copy of program position by the next captured one; outside the lock. */
    void rebuildProgram (int position)
    {
        bankCopy.removeChild (position, nullptr);
        programCapture.buildInto (bankCopy, position);
    }

    Outcome copyBank()
    {
        int numPrograms = 0;

        {
            const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);
            root = state.readers.tree;
            layoutVersion = state.bankLayoutVersion;
            liveBank = root.getChildWithName (ids::presets);
            numPrograms = liveBank.getNumChildren();
        }

        // The bank is attached before it is filled, so that no program is walked again
        // when the copy is put together.
        result = juce::ValueTree (root.getType());
        bankCopy = {};

        if (liveBank.isValid())
        {
            bankCopy = juce::ValueTree (liveBank.getType());
            result.appendChild (bankCopy, nullptr);
        }

        seenVersions.assign ((size_t) numPrograms, 0);
        editedPositions.reserve ((size_t) numPrograms);

        for (int i = 0; i < numPrograms; ++i)
        {
            prepare (programCapture, 1);

            {
                const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);

                if (! layoutKept())
                    return Outcome::layoutChanged;

                capture (i);
            }

            programCapture.buildInto (bankCopy, -1);
        }

        return Outcome::done;
    }

    /** Under one read lock: when few programs were edited since their capture, captures
        them again along with the top level and closes the copy. */
    Outcome tryToClose (const ClosingStep& closingStep, bool takeAllEdited)
    {
        prepare (programCapture, takeAllEdited ? seenVersions.size() : (size_t) maxProgramsInClosingLock);
        topLevel.clear();

        {
            const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);

            if (! layoutKept())
                return Outcome::layoutChanged;

            editedPositions.clear();

            for (int i = 0; i < (int) seenVersions.size(); ++i)
                if (versionOf (i) != seenVersions[(size_t) i])
                    editedPositions.push_back (i);

            if (! takeAllEdited && (int) editedPositions.size() > maxProgramsInClosingLock)
                return Outcome::tooManyEdited;

            for (const int i : editedPositions)
                capture (i);

            captureTopLevel();

            // The copy handed out here must be complete, so it is built under the lock.
            if (closingStep)
            {
                assemble();
                closingStep (result);
                return Outcome::done;
            }
        }

        assemble();
        return Outcome::done;
    }

    /** The root's and the bank's own properties and every other child of the root; under
        the read lock. */
    void captureTopLevel()
    {
        numTopLevelChildren = root.getNumChildren();
        bankPosition = root.indexOf (liveBank);
        topLevel.appendNodeOnly (root);

        if (liveBank.isValid())
            topLevel.appendNodeOnly (liveBank);

        for (const auto& child : root)
            if (child != liveBank)
                topLevel.append (child);
    }

    /** Puts the closing captures into the copy. */
    void assemble()
    {
        for (const int i : editedPositions)
            rebuildProgram (i);

        topLevel.applyNextPropertiesTo (result);

        if (bankCopy.isValid())
            topLevel.applyNextPropertiesTo (bankCopy);

        // Inserted in order around the bank, each child lands at its own position.
        for (int i = 0; i < numTopLevelChildren; ++i)
            if (i != bankPosition)
                topLevel.buildInto (result, i);
    }

    /** Captures again, one short lock each, the programs tryToClose found edited; false
        when the bank's layout changed meanwhile. */
    bool refreshEditedPrograms()
    {
        for (const int i : editedPositions)
        {
            prepare (programCapture, 1);

            {
                const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);

                if (! layoutKept())
                    return false;

                capture (i);
            }

            rebuildProgram (i);
        }

        return true;
    }

    juce::ValueTree captureWhole (const ClosingStep& closingStep)
    {
        result = {};
        bankCopy = {};
        juce::ValueTree noParent;
        prepare (programCapture, seenVersions.size() + 1);

        {
            const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);
            programCapture.append (state.readers.tree);

            if (closingStep)
            {
                result = programCapture.buildInto (noParent, -1);
                closingStep (result);
                return result;
            }
        }

        result = programCapture.buildInto (noParent, -1);
        return result;
    }

    const PluginState& state;
    juce::ValueTree root, liveBank, result, bankCopy;
    juce::uint32 layoutVersion = 0;
    int bankPosition = -1, numTopLevelChildren = 0;
    std::vector<juce::uint32> seenVersions;
    std::vector<int> editedPositions;
    TreeCapture programCapture, topLevel;
    size_t nodesPerProgram = initialNodesPerProgram;
    size_t propertiesPerProgram = initialPropertiesPerProgram;
};

//==============================================================================
juce::ValueTree PluginState::copyState() const
{
    // The owner's own tree changes only on its own thread.
    if (isOwnerThread())
        return owned.tree.createCopy();

    return ConsistentCopy (*this).take ({});
}

juce::ValueTree PluginState::getBankTree() const
{
    auto copy = copyState();
    auto bank = copy.getChildWithName (ids::presets);
    copy.removeChild (bank, nullptr);
    return bank;
}

void PluginState::addListener (Listener* listener, vf::CallQueue& listenerQueue)
{
    const bool callDirectly = &listenerQueue == &queue;

    // The copy is taken from the readers' tree, which holds every change another thread
    // made and told listeners about; on the owner, its own edits are handed over first.
    publishBeforeTelling();

    // Registered at the moment the copy stands for, so that the listener hears about
    // every later change and about none the copy already holds.
    const auto copy = ConsistentCopy (*this).take ([&] (const juce::ValueTree& closedCopy)
                                                   {
        listeners.add (listener, listenerQueue);

        if (! callDirectly)
            listeners.queue1 (listener, &Listener::stateChanged, closedCopy); });

    if (callDirectly)
        listener->stateChanged (copy);
}

}
