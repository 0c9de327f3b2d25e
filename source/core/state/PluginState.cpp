#include "core/state/PluginState.h"

#include "core/state/StateTreeIds.h"
#include "core/state/TreeReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <thread>
#include <unordered_set>
#include <vector>

namespace Halvorn
{
namespace ids = StateTreeIds;

namespace
{
// How long a copying thread lets the owner apply its kept edits before applying them itself:
// a few audio blocks at any usual block size.
constexpr int ownerCatchUpMilliseconds = 50;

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
void collectNames (const juce::ValueTree& tree, std::unordered_set<const void*>& names)
{
    // Names are pooled, so one name is one address.
    names.insert (tree.getType().getCharPointer().getAddress());

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.insert (tree.getPropertyName (i).getCharPointer().getAddress());

    for (const auto& child : tree)
        collectNames (child, names);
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

float valueAt (const juce::ValueTree& parameters, int position)
{
    return toFloat (parameters.getChild (position)[ids::value]);
}
}

/** What a posted stateChanged carries: turned into the tree only when the listener is
    called, on the listener's own thread, so that a listener on another thread gets a copy
    taken under the lock instead of a tree the owning thread may be editing. */
struct PluginState::PostedStateTree
{
    operator juce::ValueTree() const
    {
        return state->treeForCallingThread (tree);
    }

    const PluginState* state;
    juce::ValueTree tree;
};

PluginState::PluginState (vf::CallQueue& boundQueue, const juce::ValueTree& initialState)
    : queue (boundQueue)
    , stateTree (initialState.createCopy())
    , midiControl (boundQueue)
{
    numInstanceParameters = stateTree.getChildWithName (ids::parameters).getNumChildren();
    numProgramParameters = stateTree.getChildWithName (ids::presets).getChild (0).getChildWithName (ids::parameters).getNumChildren();
    pendingEdits = std::make_unique<PendingEdit[]> ((size_t) kMaxPendingEdits);
    spareControllers.reserve ((size_t) MidiControl::kNumSources);
    spareEntries.reserve ((size_t) (MidiControl::kNumSources * MidiControl::kMaxAssignmentsPerSource));
    bankLayoutChanged();
    setCurrentProgramNode (getCurrentProgramIndex());
    midiControl.addListener (this, queue);
}

PluginState::PluginState (vf::CallQueue& boundQueue, const PluginState& other)
    : queue (boundQueue)
    , stateTree (other.copyState())
    , midiControl (boundQueue)
    , numInstanceParameters (other.numInstanceParameters)
    , numProgramParameters (other.numProgramParameters)
{
    pendingEdits = std::make_unique<PendingEdit[]> ((size_t) kMaxPendingEdits);
    spareControllers.reserve ((size_t) MidiControl::kNumSources);
    spareEntries.reserve ((size_t) (MidiControl::kNumSources * MidiControl::kMaxAssignmentsPerSource));
    bankLayoutChanged();
    setCurrentProgramNode (getCurrentProgramIndex());
    midiControl.addListener (this, queue);
}

PluginState::~PluginState()
{
    midiControl.removeListener (this);
}

//==============================================================================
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
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return stateTree.getChildWithName (ids::presets).getNumChildren();
}

juce::ValueTree PluginState::getState()
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return stateTree;
}

int PluginState::getCurrentProgramIndex() const
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return readStoredInteger (stateTree[ids::currentProgramIndex]);
}

juce::ValueTree PluginState::getProgramTree (int index) const
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return stateTree.getChildWithName (ids::presets).getChild (index);
}

juce::String PluginState::getProgramMetadata (int index, juce::String key) const
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return getProgramMetadata (stateTree.getChildWithName (ids::presets).getChild (index), key);
}

juce::String PluginState::getProgramMetadata (juce::ValueTree program, juce::String key)
{
    if (key.isEmpty())
        return {};

    return program[juce::Identifier (key)].toString();
}

bool PluginState::hasMidiControls (juce::ValueTree program)
{
    return controllersOf (program).getNumChildren() > 0;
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
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return stateTree.getChildWithName (ids::presets).getChild (index).createCopy();
}

float PluginState::getProgramParameterValue (int program, int position) const
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return valueAt (stateTree.getChildWithName (ids::presets).getChild (program).getChildWithName (ids::parameters), position);
}

float PluginState::getStoredInstanceParameterValue (int position) const
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    return valueAt (stateTree.getChildWithName (ids::parameters), position);
}

//==============================================================================
template <class Edit>
void PluginState::editTree (Edit&& edit)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    applyPendingEditsLocked (kMaxPendingEdits);
    noteChange (edit());
}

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
    programVersions.resize ((size_t) stateTree.getChildWithName (ids::presets).getNumChildren());
}

void PluginState::programEdited (int position) const
{
    if (position >= 0 && position < (int) programVersions.size())
        ++programVersions[(size_t) position];
}

void PluginState::currentProgramEdited() const
{
    if (! currentProgramTree.isValid())
        return;

    const auto presets = stateTree.getChildWithName (ids::presets);

    // Between a removal and the selection that follows it, or after the whole tree was
    // replaced from another thread, the current node may have moved or left the bank.
    if (presets.getChild (currentProgramPosition) != currentProgramTree)
        currentProgramPosition = presets.indexOf (currentProgramTree);

    programEdited (currentProgramPosition);
}

void PluginState::setCurrentProgramNode (int position)
{
    currentProgramTree = stateTree.getChildWithName (ids::presets).getChild (position);
    currentProgramPosition = currentProgramTree.isValid() ? position : -1;
}

//==============================================================================
void PluginState::editOrKeepPending (const PendingEdit& edit)
{
    const bool mayKeep = queue.isAssociatedWithCurrentThread();

    if (treeLock.tryEnterWrite())
    {
        // A long backlog is worked off a slice at a time, so no single edit takes long;
        // while some of it is left, this edit joins its end to keep the order.
        const bool backlogCleared = applyPendingEditsLocked (mayKeep ? kMaxPendingEditsPerSlice : kMaxPendingEdits);

        if (backlogCleared || ! (mayKeep && keepPending (edit)))
            noteChange (applyEdit (edit));

        treeLock.exitWrite();
        return;
    }

    // Only the owning thread may fill the list; it waits only when the list is full.
    if (mayKeep && keepPending (edit))
        return;

    editTree ([&]
              { return applyEdit (edit); });
}

bool PluginState::keepPending (const PendingEdit& edit)
{
    const auto kept = pendingEditsKept.load (std::memory_order_relaxed);

    if (kept - pendingEditsApplied.load (std::memory_order_acquire) >= (size_t) kMaxPendingEdits)
        return false;

    pendingEdits[kept % (size_t) kMaxPendingEdits] = edit;
    pendingEditsKept.store (kept + 1, std::memory_order_release);
    return true;
}

bool PluginState::applyPendingEditsLocked (int mostEdits) const
{
    const auto kept = pendingEditsKept.load (std::memory_order_acquire);
    auto applied = pendingEditsApplied.load (std::memory_order_relaxed);

    if (applied == kept)
        return true;

    for (int count = 0; applied != kept && count < mostEdits; ++applied, ++count)
        noteChange (applyEdit (pendingEdits[applied % (size_t) kMaxPendingEdits]));

    pendingEditsApplied.store (applied, std::memory_order_release);
    return applied == kept;
}

void PluginState::applyPendingEdits()
{
    if (pendingEditsApplied.load (std::memory_order_acquire) == pendingEditsKept.load (std::memory_order_acquire))
        return;

    if (treeLock.tryEnterWrite())
    {
        applyPendingEditsLocked (kMaxPendingEditsPerSlice);
        treeLock.exitWrite();
    }
}

void PluginState::applyPendingEditsBeforeCopy() const
{
    if (pendingEditsApplied.load (std::memory_order_acquire) == pendingEditsKept.load (std::memory_order_acquire))
        return;

    // The owning thread never waits; any other thread may, for the owner's short edits.
    if (queue.isAssociatedWithCurrentThread())
    {
        if (treeLock.tryEnterWrite())
        {
            applyPendingEditsLocked (kMaxPendingEdits);
            treeLock.exitWrite();
        }

        return;
    }

    // The owner applies them at its next edit or block; taking the lock here instead would
    // hold up the owner's own reads, so it is given a few blocks' time first. Only when it
    // does not come (no audio is running) does this thread apply them itself.
    const auto keptNow = pendingEditsKept.load (std::memory_order_acquire);

    for (int waited = 0; waited < ownerCatchUpMilliseconds; ++waited)
    {
        // The counters only grow; read as a signed distance, this survives their wrapping.
        if ((std::ptrdiff_t) (pendingEditsApplied.load (std::memory_order_acquire) - keptNow) >= 0)
            return;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    applyPendingEditsLocked (kMaxPendingEdits);
}

PluginState::TreeChange PluginState::applyEdit (const PendingEdit& edit) const
{
    switch (edit.kind)
    {
        case PendingEdit::Kind::parameterValue:
            return setParameterValue (edit.first, edit.min);
        case PendingEdit::Kind::controllerAssigned:
            return assignController (edit.first, edit.second, edit.min, edit.max);
        case PendingEdit::Kind::controllerRemoved:
            return removeController (edit.first, edit.second);
        case PendingEdit::Kind::controllersReset:
            return resetControllers();
    }

    return {};
}

//==============================================================================
void PluginState::replaceStateTree (juce::ValueTree tree)
{
    editTree ([&]
              {
        // The swap leaves the old tree in the argument, freed after the lock is released.
        std::swap (stateTree, tree);
        return TreeChange{ TreeChange::Kind::bankLayout }; });
}

void PluginState::notifyStateChanged()
{
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);
    listeners.queue (&Listener::stateChanged, PostedStateTree{ this, stateTree });
}

void PluginState::setState (juce::ValueTree state)
{
    replaceStateTree (state);
    setCurrentProgramIndexInternal (getCurrentProgramIndex(), true);
    notifyStateChanged();
}

void PluginState::setCurrentProgramIndex (int index)
{
    if (queue.isAssociatedWithCurrentThread())
        setCurrentProgramIndexInternal (index, true);
    else
        queue.call (&PluginState::setCurrentProgramIndexInternal, this, index, true);
}

void PluginState::setCurrentProgramIndexInternal (int index, bool notify)
{
    editTree ([&]
              {
        stateTree.setProperty (ids::currentProgramIndex, index, nullptr);
        setCurrentProgramNode (index);
        return TreeChange{ TreeChange::Kind::topLevel }; });

    updateMidiMappings();

    if (notify)
        listeners.queue (&Listener::currentProgramChanged, index);
}

void PluginState::setProgramMetadata (int index, juce::String key, juce::String value)
{
    if (queue.isAssociatedWithCurrentThread())
        setProgramMetadataInternal (index, key, value);
    else
        queue.call (&PluginState::setProgramMetadataInternal, this, index, key, value);
}

void PluginState::setProgramMetadataInternal (int index, juce::String key, juce::String value)
{
    // A property needs a name: an empty key changes nothing, but is still reported.
    if (key.isNotEmpty())
    {
        const juce::Identifier name (key);

        editTree ([&]
                  {
            auto program = stateTree.getChildWithName (ids::presets).getChild (index);

            if (! program.isValid() || ! canStoreProperty (stateTree, program, name))
                return TreeChange{};

            program.setProperty (name, value, nullptr);
            return TreeChange{ TreeChange::Kind::program, index }; });
    }

    listeners.queue (&Listener::programMetadataChanged, index, key, value);
}

//==============================================================================
void PluginState::setProgramTree (int index, juce::ValueTree program)
{
    auto copy = program.createCopy();
    juce::ValueTree replaced;
    bool replacedCurrent = false;

    editTree ([&]
              {
        auto presets = stateTree.getChildWithName (ids::presets);
        replaced = presets.getChild (index);
        presets.removeChild (index, nullptr);
        presets.addChild (copy, index, nullptr);

        if (index == readStoredInteger (stateTree[ids::currentProgramIndex]))
        {
            setCurrentProgramNode (index);
            replacedCurrent = true;
        }

        // An index outside the bank appended the program instead.
        return replaced.isValid() ? TreeChange{ TreeChange::Kind::program, index } : TreeChange{ TreeChange::Kind::bankLayout }; });

    if (replacedCurrent)
        updateMidiMappings();

    listeners.queue (&Listener::programChanged, index, program);
}

void PluginState::addProgramTree (int index, juce::ValueTree program)
{
    auto copy = program.createCopy();
    int position = 0;

    editTree ([&]
              {
        auto presets = stateTree.getChildWithName (ids::presets);
        const int numPrograms = presets.getNumChildren();

        // An index outside the bank appends; the selection must follow where the
        // program really went, not the index asked for.
        position = (index >= 0 && index <= numPrograms) ? index : numPrograms;
        presets.addChild (copy, position, nullptr);
        return TreeChange{ TreeChange::Kind::bankLayout }; });

    const int current = getCurrentProgramIndex();

    if (current >= position)
        setCurrentProgramIndexInternal (current + 1, true);

    notifyStateChanged();
}

void PluginState::removeProgramTree (int index, int next)
{
    juce::ValueTree removed;

    editTree ([&]
              {
        auto presets = stateTree.getChildWithName (ids::presets);

        if (index < 0 || index >= presets.getNumChildren())
            return TreeChange{};

        removed = presets.getChild (index);
        presets.removeChild (index, nullptr);
        return TreeChange{ TreeChange::Kind::bankLayout }; });

    // Nothing removed: the selection stays where it is, but listeners are still told.
    if (removed.isValid() && getCurrentProgramIndex() >= index)
        setCurrentProgramIndexInternal (next > index ? next - 1 : next, true);

    notifyStateChanged();
}

void PluginState::setBankTree (juce::ValueTree bank)
{
    juce::ValueTree previousBank;

    editTree ([&]
              {
        previousBank = stateTree.getChildWithName (ids::presets);
        stateTree.removeChild (previousBank, nullptr);
        stateTree.addChild (bank, 0, nullptr);
        return TreeChange{ TreeChange::Kind::bankLayout }; });

    setCurrentProgramIndexInternal (0, false);
    notifyStateChanged();
}

void PluginState::appendBankTree (juce::ValueTree bank)
{
    std::vector<juce::ValueTree> copies;
    copies.reserve ((size_t) bank.getNumChildren());

    for (const auto& program : bank)
        copies.push_back (program.createCopy());

    editTree ([&]
              {
        auto presets = stateTree.getChildWithName (ids::presets);

        for (auto& program : copies)
            presets.appendChild (program, nullptr);

        return TreeChange{ TreeChange::Kind::bankLayout }; });

    notifyStateChanged();
}

//==============================================================================
void PluginState::parameterChanged (int index, float value)
{
    editOrKeepPending ({ PendingEdit::Kind::parameterValue, index, 0, value, 0.0f });
}

void PluginState::midiControlAssigned (int source, int parameter, float min, float max)
{
    editOrKeepPending ({ PendingEdit::Kind::controllerAssigned, source, parameter, min, max });
}

void PluginState::midiControlRemoved (int source, int parameter)
{
    editOrKeepPending ({ PendingEdit::Kind::controllerRemoved, source, parameter, 0.0f, 0.0f });
}

void PluginState::midiControlReset()
{
    editOrKeepPending ({ PendingEdit::Kind::controllersReset, 0, 0, 0.0f, 0.0f });
}

PluginState::TreeChange PluginState::setParameterValue (int index, float value) const
{
    const bool inProgram = index < numProgramParameters;
    const auto& owner = inProgram ? currentProgramTree : stateTree;
    auto parameter = findParameterByTag (owner.getChildWithName (ids::parameters), index);

    if (! parameter.isValid())
        return {};

    parameter.setProperty (ids::value, (double) value, nullptr);
    return { inProgram ? TreeChange::Kind::currentProgram : TreeChange::Kind::topLevel };
}

PluginState::TreeChange PluginState::assignController (int source, int parameter, float min, float max) const
{
    auto controllers = controllersOf (currentProgramTree);

    if (! controllers.isValid())
        return {};

    auto controller = findByTag (controllers, source);

    if (! controller.isValid())
    {
        controller = takeSpareController (source);
        controllers.appendChild (controller, nullptr);
    }

    auto entry = findByTag (controller, parameter);

    if (! entry.isValid())
    {
        entry = takeSpareEntry (parameter);
        controller.appendChild (entry, nullptr);
    }

    entry.setProperty (ids::min, (double) min, nullptr);
    entry.setProperty (ids::max, (double) max, nullptr);
    return { TreeChange::Kind::currentProgram };
}

PluginState::TreeChange PluginState::removeController (int source, int parameter) const
{
    auto controller = findByTag (controllersOf (currentProgramTree), source);
    auto entry = findByTag (controller, parameter);

    // The controller node stays, even when this was its last entry.
    if (! entry.isValid())
        return {};

    controller.removeChild (entry, nullptr);
    keepSpare (spareEntries, entry);
    return { TreeChange::Kind::currentProgram };
}

PluginState::TreeChange PluginState::resetControllers() const
{
    auto controllers = controllersOf (currentProgramTree);

    if (controllers.getNumChildren() == 0)
        return {};

    // Kept with their entries: selecting a program resets the map and assigns every entry
    // again, and the nodes that come back are these, so a selection allocates nothing.
    for (int i = controllers.getNumChildren(); --i >= 0;)
    {
        auto controller = controllers.getChild (i);
        controllers.removeChild (i, nullptr);
        keepSpare (spareControllers, controller);
    }

    return { TreeChange::Kind::currentProgram };
}

void PluginState::keepSpare (std::vector<juce::ValueTree>& spares, const juce::ValueTree& node)
{
    // Beyond the room reserved, a node is let go rather than grow the list.
    if (spares.size() < spares.capacity())
        spares.push_back (node);
}

juce::ValueTree PluginState::takeSpareController (int source) const
{
    // Reused only when it is exactly what a new node would be: a "controller" with its tag.
    auto isPlain = [] (const juce::ValueTree& node)
    { return node.hasType (ids::controller) && node.getNumProperties() == 1 && node.getPropertyName (0) == ids::tag; };

    // The node that held this source before, if any, so that its entries come back to it.
    auto found = std::find_if (spareControllers.rbegin(), spareControllers.rend(), [&] (const juce::ValueTree& node)
                               { return isPlain (node) && readStoredInteger (node[ids::tag]) == source; });

    if (found == spareControllers.rend())
        found = std::find_if (spareControllers.rbegin(), spareControllers.rend(), isPlain);

    if (found == spareControllers.rend())
        return juce::ValueTree (ids::controller, { { ids::tag, source } });

    auto controller = *found;
    spareControllers.erase (std::next (found).base());
    controller.setProperty (ids::tag, source, nullptr);

    // Its old entries come back one by one, in the order they are assigned now.
    for (int i = controller.getNumChildren(); --i >= 0;)
    {
        auto entry = controller.getChild (i);
        controller.removeChild (i, nullptr);
        keepSpare (spareEntries, entry);
    }

    return controller;
}

juce::ValueTree PluginState::takeSpareEntry (int parameter) const
{
    auto isPlain = [] (const juce::ValueTree& node)
    {
        return node.hasType (ids::entry) && node.getNumChildren() == 0 && node.getNumProperties() == 3 && node.getPropertyName (0) == ids::tag && node.getPropertyName (1) == ids::min && node.getPropertyName (2) == ids::max;
    };

    auto found = std::find_if (spareEntries.rbegin(), spareEntries.rend(), isPlain);

    if (found == spareEntries.rend())
        return juce::ValueTree (ids::entry, { { ids::tag, parameter } });

    auto entry = *found;
    spareEntries.erase (std::next (found).base());
    entry.setProperty (ids::tag, parameter, nullptr);
    return entry;
}

void PluginState::midiControlFail (int, int)
{
}

void PluginState::updateMidiMappings()
{
    midiControl.reset();

    // Read under the lock; the map takes only its own lock and posts its notifications.
    const vf::ReadWriteMutex::ScopedReadLock read (treeLock);

    for (const auto& controller : controllersOf (currentProgramTree))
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
}

//==============================================================================
void PluginState::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

}
