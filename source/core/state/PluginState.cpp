#include "core/state/PluginState.h"

#include "core/state/SharedPrograms.h"
#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Halvorn
{
namespace ids = StateTreeIds;

namespace
{
/** A stored integer (a "tag" or the current program index) read as an int; a number that
    no int can hold (a damaged file may store any double) reads as -1, which matches no
    program, source or parameter. */
int readStoredInteger (const juce::var& stored)
{
    if (! stored.isDouble())
        return (int) stored;

    const double number = stored;

    if (! (number >= (double) std::numeric_limits<int>::min() && number <= (double) std::numeric_limits<int>::max()))
        return -1;

    return (int) number;
}

/** The first child of parent whose "tag" reads as tag; invalid when there is none. */
juce::ValueTree findByTag (const juce::ValueTree& parent, int tag)
{
    for (int i = 0; i < parent.getNumChildren(); ++i)
    {
        auto child = parent.getChild (i);

        if (readStoredInteger (child[ids::tag]) == tag)
            return child;
    }

    return {};
}

juce::ValueTree controllersOf (const juce::ValueTree& program)
{
    return program.getChildWithName (ids::midi).getChildWithName (ids::controllers);
}

/** A stored number as a float. Numbers beyond the float range (only a foreign file holds
    them) become the largest float of their sign instead of an undefined conversion. */
float toFloat (const juce::var& stored)
{
    const auto number = (double) stored;

    if (std::isnan (number))
        return std::numeric_limits<float>::quiet_NaN();

    return (float) juce::jlimit ((double) -std::numeric_limits<float>::max(), (double) std::numeric_limits<float>::max(), number);
}

/** The "parameter" node of a program or state with the given tag. Stored trees keep the
    nodes in tag order, so the node at that position is tried before the search. */
juce::ValueTree findParameterByTag (const juce::ValueTree& parameters, int tag)
{
    auto atPosition = parameters.getChild (tag);

    if (atPosition.isValid() && readStoredInteger (atPosition[ids::tag]) == tag)
        return atPosition;

    return findByTag (parameters, tag);
}

/** Notes the names of tree's type and properties and of all its descendants. */
void collectNames (const juce::ValueTree& node, std::unordered_set<const void*>& names)
{
    const auto tree = SharedPrograms::contentOf (node);

    // Names are pooled, so one name is one address.
    names.insert (tree.getType().getCharPointer().getAddress());

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.insert (tree.getPropertyName (i).getCharPointer().getAddress());

    for (const auto& child : tree)
        collectNames (child, names);
}

/** Notes the names of tree and all its descendants, with the names the state's own trees
    use: a set the owner checks edits against may hold names its tree does not, so a
    program bringing the first controllers into the tree adds no name to it. */
void collectNamesWithSchema (const juce::ValueTree& tree, std::unordered_set<const void*>& names)
{
    for (const auto* schemaName : { &ids::state, &ids::presets, &ids::preset, &ids::parameters, &ids::parameter, &ids::midi,
                                    &ids::controllers, &ids::controller, &ids::entry, &ids::version, &ids::currentProgramIndex,
                                    &ids::name, &ids::category, &ids::author, &ids::url, &ids::info, &ids::tag, &ids::value,
                                    &ids::min, &ids::max })
        names.insert (schemaName->getCharPointer().getAddress());

    collectNames (tree, names);
}

/** True when program may hold the property name and the tree still be read back: either
    the program holds it already, or the program stays within the properties a stored node
    may have and the tree within the distinct names a stored tree may use. A tree the
    plug-in writes must never be one its own reader refuses. */
bool canStoreProperty (const juce::ValueTree& stateTree, const juce::ValueTree& program, const juce::Identifier& name)
{
    if (program.hasProperty (name))
        return true;

    if (program.getNumProperties() >= maxPropertiesPerStoredNode)
        return false;

    std::unordered_set<const void*> names;
    collectNames (stateTree, names);
    return names.count (name.getCharPointer().getAddress()) > 0 || (int) names.size() < maxDistinctTreeNames;
}

/** The name of a metadata key. The program's own texts are found among the names made
    already: making a name looks it up in JUCE's global pool under a lock any thread may
    hold, which the audio thread must not wait for. */
juce::Identifier metadataName (const juce::String& key)
{
    for (const auto* known : { &ids::name, &ids::category, &ids::author, &ids::url, &ids::info, &ids::version })
        if (known->toString() == key)
            return *known;

    return juce::Identifier (key);
}

float valueAt (const juce::ValueTree& parameters, int position)
{
    return toFloat (parameters.getChild (position)[ids::value]);
}

/** True when stored already holds value, so that writing it would change nothing. */
bool holdsValue (const juce::var& stored, float value)
{
    return stored.isDouble() && (double) stored == (double) value;
}

/** The program at position of a bank, a stand-in resolved. */
juce::ValueTree programAt (const juce::ValueTree& presets, int position)
{
    return SharedPrograms::contentOf (presets.getChild (position));
}

/** Nesting of arrays inside a property value; 0 for a value that is not an array. */
int arrayNesting (const juce::var& value)
{
    const auto* array = value.getArray();

    if (array == nullptr)
        return 0;

    int deepest = 0;

    for (const auto& element : *array)
        deepest = std::max (deepest, arrayNesting (element));

    return deepest + 1;
}

/** What the reader limits of a tree that would be stored. */
struct TreeExtent
{
    // Deepest level the reader walks below the root, counting arrays inside values.
    int levelsBelowRoot = 0;
    int mostProperties = 0;
};

void measure (const juce::ValueTree& node, int level, TreeExtent& extent, std::unordered_set<const void*>& names)
{
    const auto tree = SharedPrograms::contentOf (node);
    names.insert (tree.getType().getCharPointer().getAddress());
    extent.mostProperties = std::max (extent.mostProperties, tree.getNumProperties());
    int deepestArray = 0;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        names.insert (name.getCharPointer().getAddress());
        deepestArray = std::max (deepestArray, arrayNesting (tree[name]));
    }

    extent.levelsBelowRoot = std::max (extent.levelsBelowRoot, level + deepestArray);

    for (const auto& child : tree)
        measure (child, level + 1, extent, names);
}

// Where a program and the bank sit in a stored state: the state is level 1.
constexpr int bankLevel = 2;
constexpr int programLevel = 3;

/** True when a tree of the given extent, placed at level, nests and holds no more than a
    stored tree may. */
bool isWithinLimits (const TreeExtent& extent, int level)
{
    return extent.mostProperties <= maxPropertiesPerStoredNode && level + extent.levelsBelowRoot <= maxStoredTreeDepth;
}

/** Gives target the properties of source, in source's order. A target prepared with the
    same names in the same order takes the values in place, without allocating. */
void takePropertiesOf (juce::ValueTree& target, const juce::ValueTree& source)
{
    bool sameNames = target.getNumProperties() == source.getNumProperties();

    for (int i = 0; sameNames && i < source.getNumProperties(); ++i)
        sameNames = target.getPropertyName (i) == source.getPropertyName (i);

    if (! sameNames)
    {
        target.copyPropertiesFrom (source, nullptr);
        return;
    }

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);
        target.setProperty (name, source[name], nullptr);
    }
}
}

/** What a posted stateChanged carries: turned into the tree only when the listener is
    called, on the listener's own thread: the owner's own tree there, a consistent copy of
    the readers' tree on any other thread. */
struct PluginState::PostedStateTree
{
    operator juce::ValueTree() const
    {
        return state->isOwnerThread() ? state->owned.tree : state->copyState();
    }

    const PluginState* state;
};

PluginState::PluginState (vf::CallQueue& boundQueue, const juce::ValueTree& initialState)
    : queue (boundQueue)
    , midiControl (boundQueue)
{
    owned.tree = initialState.createCopy();
    readers.tree = initialState.createCopy();
    const auto firstProgram = owned.tree.getChildWithName (ids::presets).getChild (0);
    numInstanceParameters = owned.tree.getChildWithName (ids::parameters).getNumChildren();
    numProgramParameters = SharedPrograms::contentOf (firstProgram).getChildWithName (ids::parameters).getNumChildren();

    if (SharedPrograms::isStandIn (firstProgram))
    {
        programCopies = std::make_shared<ProgramCopyPool> (SharedPrograms::contentOf (firstProgram));
        programCopies->refill();
    }

    prepare();
}

PluginState::PluginState (vf::CallQueue& boundQueue, juce::ValueTree tree, OwnerThreadOnly)
    : queue (boundQueue)
    , midiControl (boundQueue)
    , ownerThreadOnly (true)
{
    owned.tree = std::move (tree);
    const auto firstProgram = owned.tree.getChildWithName (ids::presets).getChild (0);
    numInstanceParameters = owned.tree.getChildWithName (ids::parameters).getNumChildren();
    numProgramParameters = SharedPrograms::contentOf (firstProgram).getChildWithName (ids::parameters).getNumChildren();
    prepare();
}

PluginState::PluginState (vf::CallQueue& boundQueue, const PluginState& other)
    : queue (boundQueue)
    , midiControl (boundQueue)
    , numInstanceParameters (other.numInstanceParameters)
    , numProgramParameters (other.numProgramParameters)
{
    owned.tree = other.copyState();
    readers.tree = owned.tree.createCopy();
    prepare();
}

void PluginState::prepare()
{
    // A state only its owner uses keeps no edits for readers.
    if (! ownerThreadOnly)
    {
        pendingEdits = std::make_unique<Edit[]> ((size_t) kMaxPendingEdits);
        heldBackValues.resize ((size_t) getNumParameters());
        isHeldBack.resize ((size_t) getNumParameters());
        heldBackParameters.reserve ((size_t) getNumParameters());
    }

    for (auto* replica : { &owned, &readers })
    {
        if (replica == &readers && ownerThreadOnly)
            continue;

        replica->spareControllers.reserve ((size_t) MidiControl::kNumSources);
        replica->spareEntries.reserve ((size_t) (MidiControl::kNumSources * MidiControl::kMaxAssignmentsPerSource));
        setCurrentProgramNode (*replica, readStoredInteger (replica->tree[ids::currentProgramIndex]));
    }

    bankLayoutChanged();
    // Counted here, off the audio thread, so that no request has to walk the tree for them.
    collectNamesWithSchema (owned.tree, ownedNames);
    ownedNamesCounted = true;
    midiControl.addListener (this, queue);
}

PluginState::~PluginState()
{
    midiControl.removeListener (this);
    delete preparedForOwner.exchange (nullptr);

    for (auto* retired = retiredByOwner.exchange (nullptr); retired != nullptr;)
        delete std::exchange (retired, retired->nextRetired);
}

//==============================================================================
template <class Read>
auto PluginState::readReplica (Read&& read) const
{
    jassert (! ownerThreadOnly || isOwnerThread());

    if (isOwnerThread() || ownerThreadOnly)
        return read (owned);

    catchUpReaders();
    const vf::ReadWriteMutex::ScopedReadLock lock (treeLock);
    return read (static_cast<const Replica&> (readers));
}

int PluginState::getNumParameters() const
{
    return numProgramParameters + numInstanceParameters;
}

int PluginState::getNumInstanceParameters() const
{
    return numInstanceParameters;
}

int PluginState::getNumProgramParameters() const
{
    return numProgramParameters;
}

int PluginState::getNumPrograms() const
{
    return readReplica ([] (const Replica& replica)
                        { return replica.tree.getChildWithName (ids::presets).getNumChildren(); });
}

juce::ValueTree PluginState::getState()
{
    return readReplica ([] (const Replica& replica)
                        { return replica.tree; });
}

int PluginState::getCurrentProgramIndex() const
{
    return readReplica ([] (const Replica& replica)
                        { return readStoredInteger (replica.tree[ids::currentProgramIndex]); });
}

juce::ValueTree PluginState::getProgramTree (int index) const
{
    return readReplica ([index] (const Replica& replica)
                        { return programAt (replica.tree.getChildWithName (ids::presets), index); });
}

juce::String PluginState::getProgramMetadata (int index, juce::String key) const
{
    return readReplica ([&] (const Replica& replica)
                        { return getProgramMetadata (programAt (replica.tree.getChildWithName (ids::presets), index), key); });
}

juce::String PluginState::getProgramMetadata (juce::ValueTree program, juce::String key)
{
    if (key.isEmpty())
        return {};

    return SharedPrograms::contentOf (program)[juce::Identifier (key)].toString();
}

bool PluginState::hasMidiControls (juce::ValueTree program)
{
    return controllersOf (SharedPrograms::contentOf (program)).getNumChildren() > 0;
}

MidiControl& PluginState::getMidiControl()
{
    return midiControl;
}

bool PluginState::invariant() const
{
    return true;
}

juce::ValueTree PluginState::copyProgramTree (int index) const
{
    return readReplica ([index] (const Replica& replica)
                        { return programAt (replica.tree.getChildWithName (ids::presets), index).createCopy(); });
}

float PluginState::getProgramParameterValue (int program, int position) const
{
    return readReplica ([&] (const Replica& replica)
                        { return valueAt (programAt (replica.tree.getChildWithName (ids::presets), program).getChildWithName (ids::parameters), position); });
}

float PluginState::getStoredInstanceParameterValue (int position) const
{
    return readReplica ([position] (const Replica& replica)
                        { return valueAt (replica.tree.getChildWithName (ids::parameters), position); });
}

bool PluginState::staysReadable (const juce::ValueTree& tree, int level) const
{
    if (! tree.isValid())
        return true;

    std::unordered_set<const void*> added;
    TreeExtent extent;
    measure (tree, 0, extent, added);
    return isWithinLimits (extent, level) && namesStayReadable (added);
}

bool PluginState::namesStayReadable (const std::unordered_set<const void*>& added) const
{
    if (! isOwnerThread())
        return readReplica ([&] (const Replica& replica)
                            {
            auto names = added;
            collectNames (replica.tree, names);
            return (int) names.size() <= maxDistinctTreeNames; });

    // The owner counts against the names its tree held when last counted and every name
    // added since, a set that may still hold names of programs removed meanwhile; only when
    // that set would refuse is the tree counted again, so a check seldom walks the bank.
    auto fits = [&]
    {
        size_t count = ownedNames.size();

        for (const auto* name : added)
            count += ownedNames.count (name) == 0 ? 1 : 0;

        return count <= (size_t) maxDistinctTreeNames;
    };

    if (! ownedNamesCounted || ! fits())
    {
        ownedNames.clear();
        collectNamesWithSchema (owned.tree, ownedNames);
        ownedNamesCounted = true;

        if (! fits())
            return false;
    }

    addOwnedNames (added);
    return true;
}

void PluginState::addOwnedNames (const std::unordered_set<const void*>& names) const
{
    for (const auto* name : names)
        if (ownedNames.count (name) == 0)
            ownedNames.insert (name);
}

bool PluginState::ownerMayStoreProperty (const juce::ValueTree& program, const juce::Identifier& name)
{
    if (program.hasProperty (name))
        return true;

    if (program.getNumProperties() >= maxPropertiesPerStoredNode)
        return false;

    const auto* address = name.getCharPointer().getAddress();

    // As in namesStayReadable: the tree is counted again only when the set would refuse.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (! ownedNamesCounted || attempt > 0)
        {
            ownedNames.clear();
            collectNamesWithSchema (owned.tree, ownedNames);
            ownedNamesCounted = true;
        }

        if (ownedNames.count (address) > 0)
            return true;

        if ((int) ownedNames.size() < maxDistinctTreeNames)
        {
            ownedNames.insert (address);
            return true;
        }
    }

    return false;
}

std::unordered_set<const void*> PluginState::namesUsedBy (const juce::ValueTree& tree)
{
    std::unordered_set<const void*> names;

    if (tree.isValid())
        collectNamesWithSchema (tree, names);

    return names;
}

void PluginState::noteNamesOfOwnEdit (const Edit& edit)
{
    if (edit.kind == Edit::Kind::stateReplaced || edit.kind == Edit::Kind::bankReplaced)
        ownedNamesCounted = false;
}

//==============================================================================
void PluginState::noteChange (const TreeChange& change) const
{
    switch (change.kind)
    {
        case TreeChange::Kind::nothing:
        case TreeChange::Kind::topLevel:
            break;
        case TreeChange::Kind::currentProgram:
            currentProgramEdited();
            break;
        case TreeChange::Kind::program:
            programEdited (change.position);
            break;
        case TreeChange::Kind::bankLayout:
            bankLayoutChanged();
            break;
    }
}

void PluginState::bankLayoutChanged() const
{
    ++bankLayoutVersion;
    // Grows only with the bank, whose new nodes were allocated anyway.
    programVersions.resize ((size_t) readers.tree.getChildWithName (ids::presets).getNumChildren());
}

void PluginState::reserveForPrograms (int numPrograms)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    programVersions.reserve ((size_t) std::max (0, numPrograms));
}

void PluginState::programEdited (int position) const
{
    if (position >= 0 && position < (int) programVersions.size())
        ++programVersions[(size_t) position];
}

void PluginState::currentProgramEdited() const
{
    if (! readers.currentProgram.isValid())
        return;

    const auto presets = readers.tree.getChildWithName (ids::presets);

    // Between a removal and the selection that follows it the current node may have moved
    // or left the bank.
    if (presets.getChild (readers.currentProgramPosition) != readers.currentProgram)
        readers.currentProgramPosition = presets.indexOf (readers.currentProgram);

    programEdited (readers.currentProgramPosition);
}

void PluginState::setCurrentProgramNode (Replica& replica, int position)
{
    replica.currentProgram = replica.tree.getChildWithName (ids::presets).getChild (position);
    replica.currentProgramPosition = replica.currentProgram.isValid() ? position : -1;
}

//==============================================================================
bool PluginState::needsCopyForReaders() const
{
    // Another thread's change is made on the readers' copy and the owner gets a deep copy
    // of the result, so only the owner's own edits need a second tree; a state only its
    // owner uses needs none.
    return isOwnerThread() && ! ownerThreadOnly;
}

juce::ValueTree PluginState::copyForReaders (const juce::ValueTree& tree) const
{
    return needsCopyForReaders() ? tree.createCopy() : juce::ValueTree();
}

PluginState::TreeChange PluginState::makeEdit (Edit edit, juce::ValueTree treeForReaders)
{
    jassert (! ownerThreadOnly || isOwnerThread());

    if (! isOwnerThread() && ! ownerThreadOnly)
        return changeFromAnotherThread (edit, std::move (treeForReaders));

    makeOwnProgramFor (edit);
    const auto change = applyEdit (owned, edit);

    if (change.kind != TreeChange::Kind::nothing)
    {
        noteNamesOfOwnEdit (edit);
        releaseTree (edit.tree);

        if (ownerThreadOnly)
            return change;

        edit.tree = std::move (treeForReaders);
        edit.generation = ownedGeneration;

        if (edit.kind == Edit::Kind::parameterValue)
            recordParameterValue (edit);
        else
            recordForReaders (edit);
    }

    return change;
}

void PluginState::recordParameterValue (Edit& edit)
{
    const int index = edit.first;

    // Once one value is held back, later ones wait with it: the readers then see them all
    // at once, as the owner's tree held them, never a newer value beside an older one.
    if (index < 0 || index >= (int) isHeldBack.size() || ! (isEditListBackedUp() || ! heldBackParameters.empty()))
    {
        recordForReaders (edit);
        return;
    }

    heldBackValues[(size_t) index] = edit.min;

    if (! isHeldBack[(size_t) index])
    {
        isHeldBack[(size_t) index] = true;
        heldBackParameters.push_back (index);
    }

    if (ownerStepDepth == 0)
        endStep();
}

bool PluginState::isEditListBackedUp() const noexcept
{
    return pendingEditsWritten - pendingEditsApplied.load (std::memory_order_acquire) >= (size_t) kMaxPendingEditsBeforeValuesWait;
}

void PluginState::recordHeldBackValues()
{
    for (const int index : heldBackParameters)
    {
        auto edit = Edit::of (Edit::Kind::parameterValue, index, 0, heldBackValues[(size_t) index]);
        edit.generation = ownedGeneration;
        keepOrApply (edit);
        isHeldBack[(size_t) index] = false;
    }

    heldBackParameters.clear();
}

void PluginState::recordForReaders (Edit& edit)
{
    // The values held back were set before this edit, and may belong to the program it
    // switches away from.
    recordHeldBackValues();
    keepOrApply (edit);

    if (ownerStepDepth == 0)
        endStep();
}

void PluginState::keepOrApply (Edit& edit)
{
    if (keepPending (edit))
        return;

    // Only with the whole list kept does the owner wait for the readers: what the step
    // wrote so far goes first, then this edit.
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    publishWritten();
    applyPendingEditsLocked (kMaxPendingEdits);
    applyToReaders (edit);
}

void PluginState::publishWritten()
{
    if (pendingEditsWritten == pendingEditsKept.load (std::memory_order_relaxed))
        return;

    pendingEdits[(pendingEditsWritten - 1) % (size_t) kMaxPendingEdits].endsStep = true;
    pendingEditsKept.store (pendingEditsWritten, std::memory_order_release);
}

void PluginState::publishBeforeTelling()
{
    // A listener on another thread may read the state as soon as it is told.
    if (isOwnerThread())
        publishWritten();
}

void PluginState::endStep()
{
    publishWritten();
    applyPendingEdits();
}

bool PluginState::keepPending (const Edit& edit)
{
    if (pendingEditsWritten - pendingEditsApplied.load (std::memory_order_acquire) >= (size_t) kMaxPendingEdits)
        return false;

    pendingEdits[pendingEditsWritten % (size_t) kMaxPendingEdits] = edit;
    ++pendingEditsWritten;
    return true;
}

void PluginState::applyToReaders (Edit& edit) const
{
    if (edit.generation == readersGeneration)
        noteChange (applyEdit (readers, edit));
}

bool PluginState::applyPendingEditsLocked (int mostEdits) const
{
    const auto kept = pendingEditsKept.load (std::memory_order_acquire);
    auto applied = pendingEditsApplied.load (std::memory_order_relaxed);

    if (applied == kept)
        return true;

    // A slice ends only where a step ends.
    for (int count = 0; applied != kept; ++count)
    {
        auto& edit = pendingEdits[applied % (size_t) kMaxPendingEdits];
        applyToReaders (edit);
        ++applied;

        // What the slot held now lives in the readers' tree, or goes.
        const bool stepEnded = std::exchange (edit.endsStep, false);
        releaseTree (edit.tree);
        edit.text = {};
        edit.name = {};

        if (stepEnded && count + 1 >= mostEdits)
            break;
    }

    pendingEditsApplied.store (applied, std::memory_order_release);
    return applied == kept;
}

void PluginState::applyPendingEdits()
{
    const auto tryToApply = [this]
    {
        if (pendingEditsApplied.load (std::memory_order_acquire) == pendingEditsKept.load (std::memory_order_acquire))
            return;

        if (treeLock.tryEnterWrite())
        {
            applyPendingEditsLocked (kMaxPendingEditsPerSlice);
            treeLock.exitWrite();
        }
    };

    tryToApply();

    // Values held back go as soon as the list has room again, as one step of their own.
    if (heldBackParameters.empty() || ownerStepDepth > 0 || ! isOwnerThread() || isEditListBackedUp())
        return;

    recordHeldBackValues();
    publishWritten();
    tryToApply();
}

void PluginState::catchUpReaders() const
{
    releaseRetired();

    if (pendingEditsApplied.load (std::memory_order_acquire) == pendingEditsKept.load (std::memory_order_acquire))
        return;

    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    applyPendingEditsLocked (kMaxPendingEdits);
}

PluginState::TreeChange PluginState::changeFromAnotherThread (Edit& edit, juce::ValueTree ownerCopy)
{
    // A replaced state is exactly the tree the edit carries, whatever came before it.
    const bool copyIsReady = edit.kind == Edit::Kind::stateReplaced && ownerCopy.isValid();

    releaseRetired();

    auto prepared = std::make_unique<PreparedTree>();
    PreparedTree* superseded = nullptr;
    TreeChange change;

    // The owner takes the names of its new tree along, so that it never walks it for them.
    if (copyIsReady)
        collectNamesWithSchema (ownerCopy, prepared->names);

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        applyPendingEditsLocked (kMaxPendingEdits);
        change = applyEdit (readers, edit);

        if (change.kind == TreeChange::Kind::nothing)
            return change;

        noteChange (change);
        prepared->generation = ++readersGeneration;
        prepared->programListEdits = readers.programListEdits;
        prepared->tree = copyIsReady ? std::move (ownerCopy) : readers.tree.createCopy();

        if (! copyIsReady)
            collectNamesWithSchema (prepared->tree, prepared->names);

        // Published under the lock, so that the newest tree is always the one left.
        superseded = preparedForOwner.exchange (prepared.get());
    }

    const auto generation = prepared.release()->generation;
    releasePrepared (superseded);
    // The tree the change replaced, if any, is the edit's now.
    releaseTree (edit.tree);
    queue.call (&PluginState::adoptPreparedTree, this, generation);
    return change;
}

void PluginState::adoptPreparedTree (juce::uint32 generation)
{
    auto* prepared = preparedForOwner.exchange (nullptr);

    if (prepared == nullptr)
        return;

    if (prepared->generation != generation)
    {
        // A newer tree waits for its own call; keep it for that call.
        PreparedTree* none = nullptr;

        if (! preparedForOwner.compare_exchange_strong (none, prepared))
            retire (prepared);

        return;
    }

    // Values held back were set on the tree that goes: like the owner's other edits of it,
    // they never reach the readers.
    for (const int index : heldBackParameters)
        isHeldBack[(size_t) index] = false;

    heldBackParameters.clear();

    // The swap leaves the previous tree, and names, to be freed by the next other thread
    // that comes by.
    std::swap (owned.tree, prepared->tree);
    std::swap (ownedNames, prepared->names);
    ownedNamesCounted = true;
    owned.programListEdits = prepared->programListEdits;
    ownedGeneration = generation;
    setCurrentProgramNode (owned, readStoredInteger (owned.tree[ids::currentProgramIndex]));
    retire (prepared);
}

void PluginState::retire (PreparedTree* prepared)
{
    prepared->nextRetired = retiredByOwner.load (std::memory_order_relaxed);

    while (! retiredByOwner.compare_exchange_weak (prepared->nextRetired, prepared, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void PluginState::releaseRetired() const
{
    for (auto* retired = retiredByOwner.exchange (nullptr, std::memory_order_acquire); retired != nullptr;)
        releasePrepared (std::exchange (retired, retired->nextRetired));
}

void PluginState::releaseTree (juce::ValueTree& tree) const
{
    auto released = std::move (tree);
    auto* releaseQueue = treeReleaseQueue.load();

    // Only a tree nobody else holds is worth the trip: its nodes go with this reference.
    if (releaseQueue != nullptr && released.isValid() && released.getReferenceCount() == 1)
        releaseQueue->queue ([nodes = std::move (released)] {});
}

void PluginState::releasePrepared (PreparedTree* prepared) const
{
    if (prepared == nullptr)
        return;

    releaseTree (prepared->tree);
    delete prepared;
}

//==============================================================================
PluginState::TreeChange PluginState::applyEdit (Replica& replica, Edit& edit) const
{
    const auto change = changeReplica (replica, edit);

    switch (edit.kind)
    {
        case Edit::Kind::parameterValue:
        case Edit::Kind::controllerAssigned:
        case Edit::Kind::controllerRemoved:
        case Edit::Kind::controllersReset:
            break;

        default:
            if (change.kind != TreeChange::Kind::nothing)
                ++replica.programListEdits;
            break;
    }

    return change;
}

PluginState::TreeChange PluginState::changeReplica (Replica& replica, Edit& edit) const
{
    auto presets = replica.tree.getChildWithName (ids::presets);

    // A shared program is never changed: the replica gets its own copy first. The owner has
    // one from its pool by now, and the readers' copy from the owner's edit before this one,
    // so the copy made here is for changes made on another thread.
    if (const int position = standInChangedBy (replica, edit); position >= 0)
        replaceStandIn (replica, position, programAt (presets, position).createCopy());

    switch (edit.kind)
    {
        case Edit::Kind::parameterValue:
            return setParameterValue (replica, edit.first, edit.min);
        case Edit::Kind::controllerAssigned:
            return assignController (replica, edit.first, edit.second, edit.min, edit.max);
        case Edit::Kind::controllerRemoved:
            return removeController (replica, edit.first, edit.second);
        case Edit::Kind::controllersReset:
            return resetControllers (replica);

        case Edit::Kind::programSelected:
            replica.tree.setProperty (ids::currentProgramIndex, edit.first, nullptr);
            setCurrentProgramNode (replica, edit.first);
            return { TreeChange::Kind::topLevel };

        case Edit::Kind::metadataSet:
        {
            auto program = presets.getChild (edit.first);

            // second = 1: the owner checked the name against its set of names already.
            if (! program.isValid() || (edit.second == 0 && ! canStoreProperty (replica.tree, program, edit.name)))
                return {};

            program.setProperty (edit.name, edit.text, nullptr);
            return { TreeChange::Kind::program, edit.first };
        }

        case Edit::Kind::programReplaced:
        {
            const bool replaced = presets.getChild (edit.first).isValid();
            presets.removeChild (edit.first, nullptr);
            presets.addChild (edit.tree, edit.first, nullptr);

            if (edit.first == readStoredInteger (replica.tree[ids::currentProgramIndex]))
                setCurrentProgramNode (replica, edit.first);

            // An index outside the bank appended the program instead.
            return replaced ? TreeChange{ TreeChange::Kind::program, edit.first } : TreeChange{ TreeChange::Kind::bankLayout };
        }

        case Edit::Kind::programAdded:
        {
            // An index outside the bank appends; the selection must follow where the
            // program really went, so the position is handed back.
            const int numPrograms = presets.getNumChildren();
            const int position = (edit.first >= 0 && edit.first <= numPrograms) ? edit.first : numPrograms;
            presets.addChild (edit.tree, position, nullptr);
            return { TreeChange::Kind::bankLayout, position };
        }

        case Edit::Kind::programRemoved:
        {
            if (edit.first < 0 || edit.first >= presets.getNumChildren())
                return {};

            // The removed program leaves with the edit, to be freed where replaced trees are.
            edit.tree = presets.getChild (edit.first);
            presets.removeChild (edit.first, nullptr);

            if (replica.currentProgram == edit.tree)
                setCurrentProgramNode (replica, -1);

            return { TreeChange::Kind::bankLayout, edit.first };
        }

        case Edit::Kind::bankReplaced:
            replica.tree.removeChild (presets, nullptr);
            replica.tree.addChild (edit.tree, 0, nullptr);
            // The replaced bank leaves with the edit, like a replaced state.
            edit.tree = presets;
            return { TreeChange::Kind::bankLayout };

        case Edit::Kind::rootReplaced:
        {
            // Only the small rest of the tree changes parent: the new bank is in place, and
            // the old one leaves with the old root, carried off by the edit.
            auto root = edit.tree;
            moveIntoNewRoot (replica, root, edit.first != 0);
            edit.tree = std::exchange (replica.tree, root);
            return { TreeChange::Kind::bankLayout };
        }

        case Edit::Kind::programsAppended:
        {
            auto source = edit.second != 0 ? edit.tree.getChildWithName (ids::presets) : edit.tree;

            while (source.getNumChildren() > edit.first)
            {
                auto program = source.getChild (edit.first);
                source.removeChild (edit.first, nullptr);
                presets.appendChild (program, nullptr);
            }

            return { TreeChange::Kind::bankLayout };
        }

        case Edit::Kind::stateReplaced:
            std::swap (replica.tree, edit.tree);
            setCurrentProgramNode (replica, readStoredInteger (replica.tree[ids::currentProgramIndex]));
            return { TreeChange::Kind::bankLayout };

        case Edit::Kind::programMadeOwn:
            // The stand-in leaves with the edit; the content, and so every copy, stays as it was.
            if (SharedPrograms::isStandIn (presets.getChild (edit.first)))
                edit.tree = replaceStandIn (replica, edit.first, edit.tree);

            return {};
    }

    return {};
}

void PluginState::moveIntoNewRoot (Replica& replica, juce::ValueTree& root, bool withCurrentProgram)
{
    auto oldBank = replica.tree.getChildWithName (ids::presets);
    const int position = withCurrentProgram ? oldBank.indexOf (replica.currentProgram) : -1;

    if (position >= 0)
    {
        // The new bank holds a copy of every program the old one held; the current program
        // swaps places with its copy, bringing along every edit made since the copy.
        auto newBank = root.getChildWithName (ids::presets);
        auto copy = newBank.getChild (position);

        if (copy.isValid())
        {
            newBank.removeChild (position, nullptr);
            oldBank.removeChild (position, nullptr);
            newBank.addChild (replica.currentProgram, position, nullptr);
            oldBank.addChild (copy, position, nullptr);
        }
    }

    takePropertiesOf (root, replica.tree);

    for (int i = 0; i < replica.tree.getNumChildren();)
    {
        auto child = replica.tree.getChild (i);

        if (child.hasType (ids::presets))
        {
            ++i;
            continue;
        }

        replica.tree.removeChild (i, nullptr);
        root.appendChild (child, nullptr);
    }
}

//==============================================================================
void PluginState::replaceStateTree (juce::ValueTree tree, juce::ValueTree copy, std::unordered_set<const void*>* names)
{
    // On the owner the copy goes to the readers; on another thread, to the owner.
    if (! copy.isValid())
        copy = copyForReaders (tree);

    makeEdit (Edit::carrying (Edit::Kind::stateReplaced, 0, tree), copy);

    if (names != nullptr && isOwnerThread())
    {
        std::swap (ownedNames, *names);
        ownedNamesCounted = true;
    }
}

void PluginState::notifyStateChanged()
{
    publishBeforeTelling();
    listeners.queue (&Listener::stateChanged, PostedStateTree{ this });
}

void PluginState::setState (juce::ValueTree state)
{
    const OwnerStep step (*this);
    replaceStateTree (state);
    setCurrentProgramIndexInternal (getCurrentProgramIndex(), true);
    notifyStateChanged();
}

void PluginState::setCurrentProgramIndex (int index)
{
    if (isOwnerThread())
        setCurrentProgramIndexInternal (index, true);
    else
        queue.call (&PluginState::setCurrentProgramIndexInternal, this, index, true);
}

void PluginState::setCurrentProgramIndexInternal (int index, bool notify)
{
    const OwnerStep step (*this);
    makeEdit (Edit::of (Edit::Kind::programSelected, index));
    updateMidiMappings();

    if (notify)
    {
        publishBeforeTelling();
        listeners.queue (&Listener::currentProgramChanged, index);
    }
}

void PluginState::setProgramMetadata (int index, juce::String key, juce::String value)
{
    if (isOwnerThread())
        setProgramMetadataInternal (index, key, value);
    else
        queue.call (&PluginState::setProgramMetadataInternal, this, index, key, value);
}

void PluginState::setProgramMetadataInternal (int index, juce::String key, juce::String value)
{
    // A property needs a name: an empty key changes nothing, but is still reported.
    if (key.isNotEmpty())
    {
        auto edit = Edit::of (Edit::Kind::metadataSet, index);
        edit.name = metadataName (key);
        edit.text = value;

        if (! isOwnerThread())
        {
            makeEdit (edit);
        }
        else if (ownerMayStoreProperty (owned.tree.getChildWithName (ids::presets).getChild (index), edit.name))
        {
            // Checked against the owner's names: neither copy walks the tree to check again.
            edit.second = 1;
            makeEdit (edit);
        }
    }

    publishBeforeTelling();
    listeners.queue (&Listener::programMetadataChanged, index, key, value);
}

//==============================================================================
PluginState::PreparedProgram PluginState::prepareProgram (const juce::ValueTree& program, bool withCopyForReaders)
{
    PreparedProgram prepared;
    prepared.given = program;

    if (! program.isValid())
        return prepared;

    TreeExtent extent;
    measure (program, 0, extent, prepared.names);
    prepared.withinLimits = isWithinLimits (extent, programLevel);
    prepared.tree = program.createCopy();

    if (withCopyForReaders)
        prepared.copy = program.createCopy();

    return prepared;
}

bool PluginState::setProgramTree (int index, juce::ValueTree program)
{
    auto prepared = prepareProgram (program, needsCopyForReaders());
    return setPreparedProgramTree (index, prepared);
}

bool PluginState::setPreparedProgramTree (int index, PreparedProgram& prepared)
{
    const OwnerStep step (*this);
    if (! isPreparedProgramStorable (prepared))
        return false;

    const bool replacesCurrent = index == getCurrentProgramIndex();
    // Another thread's change needs no second copy: the owner gets a copy of the whole tree.
    makeEdit (Edit::carrying (Edit::Kind::programReplaced, index, std::move (prepared.tree)), std::move (prepared.copy));

    if (replacesCurrent)
        updateMidiMappings();

    publishBeforeTelling();
    listeners.queue (&Listener::programChanged, index, prepared.given);
    return true;
}

bool PluginState::addProgramTree (int index, juce::ValueTree program)
{
    auto prepared = prepareProgram (program, needsCopyForReaders());
    return addPreparedProgramTree (index, prepared);
}

bool PluginState::addPreparedProgramTree (int index, PreparedProgram& prepared)
{
    const OwnerStep step (*this);
    if (! isPreparedProgramStorable (prepared))
        return false;

    const auto added = makeEdit (Edit::carrying (Edit::Kind::programAdded, index, std::move (prepared.tree)), std::move (prepared.copy));
    const int current = getCurrentProgramIndex();

    if (current >= added.position)
        setCurrentProgramIndexInternal (current + 1, true);

    notifyStateChanged();
    return true;
}

bool PluginState::isPreparedProgramStorable (PreparedProgram& prepared)
{
    // An invalid program stores nothing but is not refused, as with any other tree.
    if (! prepared.tree.isValid() || (prepared.withinLimits && namesStayReadable (prepared.names)))
        return true;

    releaseTree (prepared.tree);
    releaseTree (prepared.copy);
    return false;
}

void PluginState::removeProgramTree (int index, int next)
{
    const OwnerStep step (*this);
    const auto removed = makeEdit (Edit::of (Edit::Kind::programRemoved, index));

    // Nothing removed: the selection stays where it is, but listeners are still told.
    if (removed.kind != TreeChange::Kind::nothing && getCurrentProgramIndex() >= index)
        setCurrentProgramIndexInternal (next > index ? next - 1 : next, true);

    notifyStateChanged();
}

bool PluginState::setBankTree (juce::ValueTree bank)
{
    const OwnerStep step (*this);
    if (! staysReadable (bank, bankLevel))
        return false;

    makeEdit (Edit::carrying (Edit::Kind::bankReplaced, 0, bank), copyForReaders (bank));
    setCurrentProgramIndexInternal (0, false);
    notifyStateChanged();
    return true;
}

PluginState::PreparedBank PluginState::prepareBank (const juce::ValueTree& bank, bool forReplace) const
{
    PreparedBank prepared;

    if (! bank.isValid())
        return prepared;

    TreeExtent extent;
    measure (bank, 0, extent, prepared.names);
    prepared.withinLimits = isWithinLimits (extent, bankLevel);

    if (forReplace)
    {
        // The root takes the rest of the state over on the owner; its type, properties and
        // their names are made ready here, so that taking it over allocates nothing.
        readReplica ([&] (const Replica& replica)
                     {
            prepared.tree = juce::ValueTree (replica.tree.getType());
            prepared.tree.copyPropertiesFrom (replica.tree, nullptr);
            collectNamesWithSchema (prepared.tree, prepared.names);

            for (const auto& child : replica.tree)
                if (! child.hasType (ids::presets))
                    collectNames (child, prepared.names);

            return 0; });

        prepared.tree.appendChild (bank.createCopy(), nullptr);
    }
    else
    {
        // The state's own programs are copied too, so that the owner can take the whole new
        // bank over at once instead of moving the bank's programs in one by one.
        prepared.tree = copyProgramList (prepared.generation, prepared.programListEdits);
        auto programs = prepared.tree.getChildWithName (ids::presets);
        prepared.numProgramsCopied = programs.getNumChildren();

        for (const auto& program : bank)
            programs.appendChild (program.createCopy(), nullptr);
    }

    // A deep copy of a root attaches its children without walking them again.
    prepared.copy = prepared.tree.createCopy();
    return prepared;
}

bool PluginState::setPreparedBankTree (PreparedBank& prepared)
{
    // Elsewhere the readers' tree changes in place and the owner gets a copy of it anyway.
    if (! isOwnerThread() || ! prepared.tree.hasType (owned.tree.getType()))
    {
        auto bank = prepared.tree.getChildWithName (ids::presets);
        prepared.tree.removeChild (bank, nullptr);
        return setBankTree (bank);
    }

    const OwnerStep step (*this);

    // The names the new tree will use: the bank's, counted already with those of the rest
    // of the state as it was then, and any the rest has taken on since.
    auto names = std::move (prepared.names);
    auto note = [&names] (const void* name)
    {
        if (names.count (name) == 0)
            names.insert (name);
    };

    note (owned.tree.getType().getCharPointer().getAddress());

    for (int i = 0; i < owned.tree.getNumProperties(); ++i)
        note (owned.tree.getPropertyName (i).getCharPointer().getAddress());

    // Inserting a name the set holds already allocates nothing.
    for (const auto& child : owned.tree)
        if (! child.hasType (ids::presets))
            collectNames (child, names);

    if (! prepared.withinLimits || (int) names.size() > maxDistinctTreeNames)
    {
        releasePreparedBank (prepared);
        return false;
    }

    makeEdit (Edit::carrying (Edit::Kind::rootReplaced, 0, std::move (prepared.tree)), std::move (prepared.copy));
    std::swap (ownedNames, names);
    ownedNamesCounted = true;
    setCurrentProgramIndexInternal (0, false);
    notifyStateChanged();
    return true;
}

void PluginState::releasePreparedBank (PreparedBank& prepared) const
{
    // Refused: the copies go where replaced trees go, not through the owner.
    releaseTree (prepared.tree);
    releaseTree (prepared.copy);
}

bool PluginState::appendBankTree (juce::ValueTree bank)
{
    const OwnerStep step (*this);
    if (! staysReadable (bank, bankLevel))
        return false;

    juce::ValueTree programs (ids::presets);

    for (const auto& program : bank)
        programs.appendChild (program.createCopy(), nullptr);

    makeEdit (Edit::carrying (Edit::Kind::programsAppended, 0, programs), copyForReaders (programs));
    notifyStateChanged();
    return true;
}

bool PluginState::appendPreparedBankTree (PreparedBank& prepared)
{
    const OwnerStep step (*this);

    if (! prepared.tree.isValid())
    {
        notifyStateChanged();
        return true;
    }

    if (! (prepared.withinLimits && namesStayReadable (prepared.names)))
    {
        releasePreparedBank (prepared);
        return false;
    }

    // The copies stand for the owner's programs only while the program list is as they
    // found it; otherwise (another request came first) the bank's programs move in.
    if (isOwnerThread() && prepared.generation == ownedGeneration && prepared.programListEdits == owned.programListEdits)
    {
        makeEdit (Edit::carrying (Edit::Kind::rootReplaced, 1, std::move (prepared.tree)), std::move (prepared.copy));
    }
    else
    {
        auto edit = Edit::carrying (Edit::Kind::programsAppended, prepared.numProgramsCopied, std::move (prepared.tree));
        edit.second = 1;
        makeEdit (edit, std::move (prepared.copy));
    }

    notifyStateChanged();
    return true;
}

//==============================================================================
void PluginState::parameterChanged (int index, float value)
{
    makeEdit (Edit::of (Edit::Kind::parameterValue, index, 0, value));
}

void PluginState::midiControlAssigned (int source, int parameter, float min, float max)
{
    makeEdit (Edit::of (Edit::Kind::controllerAssigned, source, parameter, min, max));
}

void PluginState::midiControlRemoved (int source, int parameter)
{
    makeEdit (Edit::of (Edit::Kind::controllerRemoved, source, parameter));
}

void PluginState::midiControlReset()
{
    makeEdit (Edit::of (Edit::Kind::controllersReset));
}

PluginState::TreeChange PluginState::setParameterValue (Replica& replica, int index, float value) const
{
    const bool inProgram = index < numProgramParameters;
    const auto& owner = inProgram ? replica.currentProgram : replica.tree;
    auto parameter = findParameterByTag (owner.getChildWithName (ids::parameters), index);

    // Writing back the value stored already (a parameter object registering, a program's
    // own values pushed on selection) changes nothing and is not recorded.
    if (! parameter.isValid() || holdsValue (parameter[ids::value], value))
        return {};

    parameter.setProperty (ids::value, (double) value, nullptr);
    return { inProgram ? TreeChange::Kind::currentProgram : TreeChange::Kind::topLevel };
}

PluginState::TreeChange PluginState::assignController (Replica& replica, int source, int parameter, float min, float max)
{
    auto controllers = controllersOf (replica.currentProgram);

    if (! controllers.isValid())
        return {};

    auto controller = findByTag (controllers, source);

    if (! controller.isValid())
    {
        controller = takeSpareController (replica, source);
        controllers.appendChild (controller, nullptr);
    }

    auto entry = findByTag (controller, parameter);

    if (! entry.isValid())
    {
        entry = takeSpareEntry (replica, parameter);
        controller.appendChild (entry, nullptr);
    }

    entry.setProperty (ids::min, (double) min, nullptr);
    entry.setProperty (ids::max, (double) max, nullptr);
    return { TreeChange::Kind::currentProgram };
}

PluginState::TreeChange PluginState::removeController (Replica& replica, int source, int parameter)
{
    auto controller = findByTag (controllersOf (replica.currentProgram), source);
    auto entry = findByTag (controller, parameter);

    // The controller node stays, even when this was its last entry.
    if (! entry.isValid())
        return {};

    controller.removeChild (entry, nullptr);
    keepSpare (replica.spareEntries, entry);
    return { TreeChange::Kind::currentProgram };
}

PluginState::TreeChange PluginState::resetControllers (Replica& replica)
{
    auto controllers = controllersOf (replica.currentProgram);

    if (controllers.getNumChildren() == 0)
        return {};

    // Kept with their entries: selecting a program resets the map and assigns every entry
    // again, and the nodes that come back are these, so a selection allocates nothing.
    for (int i = controllers.getNumChildren(); --i >= 0;)
    {
        auto controller = controllers.getChild (i);
        controllers.removeChild (i, nullptr);
        keepSpare (replica.spareControllers, controller);
    }

    return { TreeChange::Kind::currentProgram };
}

void PluginState::keepSpare (std::vector<juce::ValueTree>& spares, const juce::ValueTree& node)
{
    // Beyond the room reserved, a node is let go rather than grow the list.
    if (spares.size() < spares.capacity())
        spares.push_back (node);
}

juce::ValueTree PluginState::takeSpareController (Replica& replica, int source)
{
    auto& spares = replica.spareControllers;

    // Reused only when it is exactly what a new node would be: a "controller" with its tag.
    auto isPlain = [] (const juce::ValueTree& node)
    { return node.hasType (ids::controller) && node.getNumProperties() == 1 && node.getPropertyName (0) == ids::tag; };

    // The node that held this source before, if any, so that its entries come back to it.
    auto found = std::find_if (spares.rbegin(), spares.rend(), [&] (const juce::ValueTree& node)
                               { return isPlain (node) && readStoredInteger (node[ids::tag]) == source; });

    if (found == spares.rend())
        found = std::find_if (spares.rbegin(), spares.rend(), isPlain);

    if (found == spares.rend())
        return juce::ValueTree (ids::controller, { { ids::tag, source } });

    auto controller = *found;
    spares.erase (std::next (found).base());
    controller.setProperty (ids::tag, source, nullptr);

    // Its old entries come back one by one, in the order they are assigned now.
    for (int i = controller.getNumChildren(); --i >= 0;)
    {
        auto entry = controller.getChild (i);
        controller.removeChild (i, nullptr);
        keepSpare (replica.spareEntries, entry);
    }

    return controller;
}

juce::ValueTree PluginState::takeSpareEntry (Replica& replica, int parameter)
{
    auto& spares = replica.spareEntries;

    auto isPlain = [] (const juce::ValueTree& node)
    {
        return node.hasType (ids::entry) && node.getNumChildren() == 0 && node.getNumProperties() == 3 && node.getPropertyName (0) == ids::tag && node.getPropertyName (1) == ids::min && node.getPropertyName (2) == ids::max;
    };

    auto found = std::find_if (spares.rbegin(), spares.rend(), isPlain);

    if (found == spares.rend())
        return juce::ValueTree (ids::entry, { { ids::tag, parameter } });

    auto entry = *found;
    spares.erase (std::next (found).base());
    entry.setProperty (ids::tag, parameter, nullptr);
    return entry;
}

void PluginState::midiControlFail (int, int)
{
}

void PluginState::updateMidiMappings()
{
    midiControl.reset();

    // The map takes only its own lock and posts its notifications, so the tree it is read
    // from is not edited while it is walked.
    readReplica ([this] (const Replica& replica)
                 {
        for (const auto& controller : controllersOf (SharedPrograms::contentOf (replica.currentProgram)))
        {
            const int source = readStoredInteger (controller[ids::tag]);

            if (! MidiControl::isValidSource (source))
                continue;

            for (const auto& entry : controller)
            {
                const int parameter = readStoredInteger (entry[ids::tag]);

                // A damaged file may name any parameter; the map holds only real ones, so such
                // an entry is neither mapped nor written back.
                if (parameter < 0 || parameter >= getNumParameters())
                    continue;

                midiControl.assign (source, parameter, toFloat (entry[ids::min]), toFloat (entry[ids::max]));
            }
        }

        return 0; });
}

//==============================================================================
void PluginState::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
int PluginState::standInChangedBy (const Replica& replica, const Edit& edit) const
{
    const auto presets = replica.tree.getChildWithName (ids::presets);

    if (edit.kind == Edit::Kind::metadataSet)
        return SharedPrograms::isStandIn (presets.getChild (edit.first)) ? edit.first : -1;

    if (! SharedPrograms::isStandIn (replica.currentProgram))
        return -1;

    // Only an edit that would change the current program needs a copy of it: selecting a
    // program pushes its own values and clears an empty controller map, which change nothing.
    const auto program = SharedPrograms::contentOf (replica.currentProgram);
    const auto controllers = controllersOf (program);
    bool changes = false;

    switch (edit.kind)
    {
        case Edit::Kind::parameterValue:
        {
            const auto parameter = findParameterByTag (program.getChildWithName (ids::parameters), edit.first);
            changes = edit.first < numProgramParameters && parameter.isValid() && ! holdsValue (parameter[ids::value], edit.min);
            break;
        }

        case Edit::Kind::controllerAssigned:
            changes = controllers.isValid();
            break;

        case Edit::Kind::controllerRemoved:
            changes = findByTag (findByTag (controllers, edit.first), edit.second).isValid();
            break;

        case Edit::Kind::controllersReset:
            changes = controllers.getNumChildren() > 0;
            break;

        default:
            break;
    }

    if (! changes)
        return -1;

    // Removals may have moved the current program since it was selected.
    const bool stillInPlace = presets.getChild (replica.currentProgramPosition) == replica.currentProgram;
    return stillInPlace ? replica.currentProgramPosition : presets.indexOf (replica.currentProgram);
}

juce::ValueTree PluginState::replaceStandIn (Replica& replica, int position, const juce::ValueTree& program)
{
    auto presets = replica.tree.getChildWithName (ids::presets);
    auto standIn = presets.getChild (position);

    presets.removeChild (position, nullptr);
    presets.addChild (program, position, nullptr);

    if (standIn == replica.currentProgram)
    {
        replica.currentProgram = program;
        replica.currentProgramPosition = position;
    }

    return standIn;
}

void PluginState::makeOwnProgramFor (const Edit& edit)
{
    const int position = standInChangedBy (owned, edit);

    if (position < 0)
        return;

    const auto program = programAt (owned.tree.getChildWithName (ids::presets), position);
    auto ownCopy = takeProgramCopy (program);
    auto readersCopy = takeProgramCopy (program);

    auto standIn = replaceStandIn (owned, position, ownCopy);
    releaseTree (standIn);

    auto madeOwn = Edit::carrying (Edit::Kind::programMadeOwn, position, readersCopy);
    madeOwn.generation = ownedGeneration;
    recordForReaders (madeOwn);
}

juce::ValueTree PluginState::takeProgramCopy (const juce::ValueTree& program)
{
    if (programCopies == nullptr)
        return program.createCopy();

    auto copy = programCopies->takeCopyOf (program);

    if (programCopies->claimRefill())
    {
        if (auto* releaseQueue = treeReleaseQueue.load())
            releaseQueue->queue ([pool = programCopies]
                                 { pool->refill(); });
        else
            programCopies->refill();
    }

    // None ready, when programs are made own faster than the pool is refilled.
    return copy.isValid() ? copy : program.createCopy();
}
}
