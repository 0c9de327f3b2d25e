#include "core/state/PluginState.h"

#include "core/state/SharedPrograms.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeCapture.h"
#include "core/state/TreeStreamWriter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

/** Runs under the closing read lock with the finished copy, for a caller that must do
    something at the very moment the copy stands for. */
using ClosingStep = std::function<void (const juce::ValueTree& copy)>;

/** What a consistent copy makes of the tree: new value trees. Programs and the top level
    are captured under the locks and built outside them, so no node is allocated while
    the tree is held. */
class TreeCopyTarget
{
public:
    /** With keepStandIns, programs the tree holds as stand-ins stay stand-ins in the copy,
        which then shares them; otherwise the copy holds every program itself. */
    explicit TreeCopyTarget (ClosingStep stepAtClose, bool keepStandIns = false)
        : closingStep (std::move (stepAtClose))
    {
        if (keepStandIns)
            programCapture.keepStandIns();
    }

    /** The copy; valid once the copy is done. */
    juce::ValueTree getResult() const
    {
        return result;
    }

    // Outside the lock.
    void startBank (const juce::ValueTree& root, const juce::ValueTree& bank, int numPrograms)
    {
        // The bank is attached before it is filled, so that no program is walked again
        // when the copy is put together.
        result = juce::ValueTree (root.getType());
        bankCopy = {};

        if (bank.isValid())
        {
            bankCopy = juce::ValueTree (bank.getType());
            result.appendChild (bankCopy, nullptr);
        }

        capturedPositions.reserve ((size_t) numPrograms);
    }

    /** Makes room for numPrograms program captures; outside the lock. */
    void prepareForPrograms (size_t numPrograms)
    {
        programCapture.clear();
        capturedPositions.clear();
        programCapture.reserveMore (numPrograms * nodesPerProgram, numPrograms * propertiesPerProgram);
    }

    /** Under the lock. */
    void captureProgram (int position, const juce::ValueTree& program)
    {
        const auto nodesBefore = programCapture.getNumNodes();
        const auto propertiesBefore = programCapture.getNumProperties();
        programCapture.append (program);
        capturedPositions.push_back (position);
        nodesPerProgram = std::max (nodesPerProgram, programCapture.getNumNodes() - nodesBefore);
        propertiesPerProgram = std::max (propertiesPerProgram, programCapture.getNumProperties() - propertiesBefore);
    }

    /** Puts the programs captured since prepareForPrograms in their places. */
    void storePrograms()
    {
        for (const int position : capturedPositions)
        {
            // A program captured before is replaced; a new one is appended.
            if (position < bankCopy.getNumChildren())
                bankCopy.removeChild (position, nullptr);

            programCapture.buildInto (bankCopy, position);
        }

        capturedPositions.clear();
    }

    void prepareForTopLevel()
    {
        topLevel.clear();
    }

    /** The root's and the bank's own properties and every other child of the root; under
        the lock. */
    void captureTopLevel (const juce::ValueTree& root, const juce::ValueTree& bank)
    {
        numTopLevelChildren = root.getNumChildren();
        bankPosition = root.indexOf (bank);
        topLevel.appendNodeOnly (root);

        if (bank.isValid())
            topLevel.appendNodeOnly (bank);

        for (const auto& child : root)
            if (child != bank)
                topLevel.append (child);
    }

    /** Finishes the copy under the closing lock when a closing step needs it there; false
        when it is left for finish. */
    bool finishUnderLock()
    {
        if (! closingStep)
            return false;

        finish();
        closingStep (result);
        return true;
    }

    /** Puts the closing captures into the copy. */
    void finish()
    {
        storePrograms();
        topLevel.applyNextPropertiesTo (result);

        if (bankCopy.isValid())
            topLevel.applyNextPropertiesTo (bankCopy);

        // Inserted in order around the bank, each child lands at its own position.
        for (int i = 0; i < numTopLevelChildren; ++i)
            if (i != bankPosition)
                topLevel.buildInto (result, i);
    }

    void prepareForWhole (size_t numPrograms)
    {
        result = {};
        bankCopy = {};
        prepareForPrograms (numPrograms + 1);
    }

    /** Under the lock. */
    void captureWhole (const juce::ValueTree& root)
    {
        programCapture.append (root);
    }

    bool finishWholeUnderLock()
    {
        if (! closingStep)
            return false;

        finishWhole();
        closingStep (result);
        return true;
    }

    void finishWhole()
    {
        juce::ValueTree noParent;
        result = programCapture.buildInto (noParent, -1);
    }

private:
    ClosingStep closingStep;
    juce::ValueTree result, bankCopy;
    int bankPosition = -1, numTopLevelChildren = 0;
    std::vector<int> capturedPositions;
    TreeCapture programCapture, topLevel;
    size_t nodesPerProgram = initialNodesPerProgram;
    size_t propertiesPerProgram = initialPropertiesPerProgram;
};

/** What a consistent copy makes of the tree for a host: its bytes in the binary tree form,
    with no node built at all. Each program is written under its own short lock into a
    scratch block (a program written again is appended there and its old bytes skipped);
    the closing lock writes the top level around the bank, and the pieces are then copied
    into the destination in order. */
class StreamCopyTarget
{
public:
    explicit StreamCopyTarget (juce::MemoryBlock& destinationBlock)
        : destination (destinationBlock)
    {
    }

    void startBank (const juce::ValueTree&, const juce::ValueTree&, int numPrograms)
    {
        // A new pass writes on after the old one's pieces, which are simply never copied.
        programPieces.assign ((size_t) numPrograms, {});
    }

    void prepareForPrograms (size_t) {}

    void captureProgram (int position, const juce::ValueTree& program)
    {
        const auto start = programsWriter.getNumBytesWritten();
        programsWriter.writeTree (program);
        programPieces[(size_t) position] = { start, programsWriter.getNumBytesWritten() - start };
    }

    void storePrograms() {}

    void prepareForTopLevel()
    {
        topLevelWriter.reset();
    }

    void captureTopLevel (const juce::ValueTree& root, const juce::ValueTree& bank)
    {
        topLevelWriter = std::make_unique<TreeStreamWriter> (topLevelBlock);
        topLevelWriter->writeNodeHead (root, root.getNumChildren());
        bankSplit = 0;

        for (const auto& child : root)
        {
            if (child != bank)
            {
                topLevelWriter->writeTree (child);
                continue;
            }

            // The bank's children are the programs written one by one before.
            topLevelWriter->writeNodeHead (bank, (int) programPieces.size());
            bankSplit = topLevelWriter->getNumBytesWritten();
        }

        if (! bank.isValid())
            bankSplit = topLevelWriter->getNumBytesWritten();
    }

    bool finishUnderLock()
    {
        return false;
    }

    void finish()
    {
        const auto* top = topLevelWriter->getData();
        const auto topBytes = topLevelWriter->getNumBytesWritten();
        const auto* written = programsWriter.getData();

        TreeStreamWriter out (destination);
        out.writeBytes (top, bankSplit);

        for (const auto& piece : programPieces)
            out.writeBytes (written + piece.first, piece.second);

        out.writeBytes (top + bankSplit, topBytes - bankSplit);
    }

    void prepareForWhole (size_t) {}

    void captureWhole (const juce::ValueTree& root)
    {
        wholeWriter = std::make_unique<TreeStreamWriter> (destination);
        wholeWriter->writeTree (root);
    }

    bool finishWholeUnderLock()
    {
        return false;
    }

    void finishWhole()
    {
        wholeWriter.reset();
    }

private:
    // Where each program's bytes lie in the scratch block: start and length.
    using Piece = std::pair<size_t, size_t>;

    juce::MemoryBlock& destination;
    juce::MemoryBlock programsBlock, topLevelBlock;
    TreeStreamWriter programsWriter{ programsBlock };
    std::unique_ptr<TreeStreamWriter> topLevelWriter, wholeWriter;
    std::vector<Piece> programPieces;
    size_t bankSplit = 0;
};
}

/** Copies the state tree while its owner goes on editing it. The bank is captured one
    program per short read lock, noting each program's version; a closing read lock then
    captures again the few programs whose version moved and the small top level of the
    tree, so the copy is the tree as it was at that closing moment. What a capture becomes
    (new nodes, or bytes) is the target's business. Should programs keep being added or
    removed, or edited faster than they can be captured, the tree is finally captured whole
    under one lock: still correct, only the owner may then wait for the capture of the
    whole tree. */
template <class Target>
class PluginState::ConsistentCopy
{
public:
    /** Copies the readers' tree of stateToCopy into copyTarget. */
    ConsistentCopy (const PluginState& stateToCopy, Target& copyTarget)
        : state (stateToCopy)
        , target (copyTarget)
    {
    }

    void take()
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
                const auto closed = tryToClose (round == maxRefreshRounds);

                if (closed == Outcome::done)
                    return;

                if (closed == Outcome::layoutChanged || ! refreshEditedPrograms())
                    break;
            }
        }

        captureWhole();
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

    /** Captures program position; under the read lock. */
    void capture (int position)
    {
        target.captureProgram (position, liveBank.getChild (position));
        seenVersions[(size_t) position] = versionOf (position);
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

        target.startBank (root, liveBank, numPrograms);
        seenVersions.assign ((size_t) numPrograms, 0);
        editedPositions.reserve ((size_t) numPrograms);

        for (int i = 0; i < numPrograms; ++i)
        {
            target.prepareForPrograms (1);

            {
                const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);

                if (! layoutKept())
                    return Outcome::layoutChanged;

                capture (i);
            }

            target.storePrograms();
        }

        return Outcome::done;
    }

    /** Under one read lock: when few programs were edited since their capture, captures
        them again along with the top level and closes the copy. */
    Outcome tryToClose (bool takeAllEdited)
    {
        target.prepareForPrograms (takeAllEdited ? seenVersions.size() : (size_t) maxProgramsInClosingLock);
        target.prepareForTopLevel();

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

            target.captureTopLevel (root, liveBank);

            if (target.finishUnderLock())
                return Outcome::done;
        }

        target.finish();
        return Outcome::done;
    }

    /** Captures again, one short lock each, the programs tryToClose found edited; false
        when the bank's layout changed meanwhile. */
    bool refreshEditedPrograms()
    {
        for (const int i : editedPositions)
        {
            target.prepareForPrograms (1);

            {
                const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);

                if (! layoutKept())
                    return false;

                capture (i);
            }

            target.storePrograms();
        }

        return true;
    }

    void captureWhole()
    {
        target.prepareForWhole (seenVersions.size());

        {
            const vf::ReadWriteMutex::ScopedReadLock read (state.treeLock);
            target.captureWhole (state.readers.tree);

            if (target.finishWholeUnderLock())
                return;
        }

        target.finishWhole();
    }

    const PluginState& state;
    Target& target;
    juce::ValueTree root, liveBank;
    juce::uint32 layoutVersion = 0;
    std::vector<juce::uint32> seenVersions;
    std::vector<int> editedPositions;
};

//==============================================================================
juce::ValueTree PluginState::copyState() const
{
    // The owner's own tree changes only on its own thread.
    if (isOwnerThread() || ownerThreadOnly)
        return SharedPrograms::copyResolved (owned.tree);

    TreeCopyTarget copy ({});
    ConsistentCopy<TreeCopyTarget> (*this, copy).take();
    return copy.getResult();
}

void PluginState::writeState (juce::MemoryBlock& destination) const
{
    if (isOwnerThread() || ownerThreadOnly)
    {
        writeTreeToBlock (owned.tree, destination);
        return;
    }

    StreamCopyTarget bytes (destination);
    ConsistentCopy<StreamCopyTarget> (*this, bytes).take();
}

juce::ValueTree PluginState::copyProgramList (juce::uint32& generation, juce::uint32& programListEdits) const
{
    juce::ValueTree root;

    if (isOwnerThread())
    {
        root = owned.tree.createCopy();
        generation = ownedGeneration;
        programListEdits = owned.programListEdits;
    }
    else
    {
        // Noted under the closing lock, at the moment the copy stands for. The copy goes
        // back into the state, so it may share the programs the state shares.
        TreeCopyTarget copy ([&] (const juce::ValueTree&)
                             {
            generation = readersGeneration;
            programListEdits = readers.programListEdits; },
                             true);

        ConsistentCopy<TreeCopyTarget> (*this, copy).take();
        root = copy.getResult();
    }

    for (int i = root.getNumChildren(); --i >= 0;)
        if (! root.getChild (i).hasType (ids::presets))
            root.removeChild (i, nullptr);

    return root;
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
    addListenerSharingCopy (listener, listenerQueue);
}

juce::ValueTree PluginState::addListenerSharingCopy (Listener* listener, vf::CallQueue& listenerQueue)
{
    const bool callDirectly = &listenerQueue == &queue;

    // Such a state is read on its own thread only, where its listeners run too: the tree
    // itself will do.
    if (ownerThreadOnly)
    {
        jassert (isOwnerThread() && callDirectly);
        listeners.add (listener, listenerQueue);
        listener->stateChanged (owned.tree);
        return owned.tree;
    }

    // The copy is taken from the readers' tree, which holds every change another thread
    // made and told listeners about; on the owner, its own edits are handed over first.
    publishBeforeTelling();

    // Registered at the moment the copy stands for, so that the listener hears about
    // every later change and about none the copy already holds. A listener on the state's
    // own queue is given the owner's trees later, stand-ins and all, so its first copy may
    // share the programs too.
    TreeCopyTarget copy ([&] (const juce::ValueTree& closedCopy)
                         {
        listeners.add (listener, listenerQueue);

        if (! callDirectly)
            listeners.queue1 (listener, &Listener::stateChanged, closedCopy); },
                         callDirectly);

    ConsistentCopy<TreeCopyTarget> (*this, copy).take();

    if (callDirectly)
        listener->stateChanged (copy.getResult());

    return copy.getResult();
}

}
