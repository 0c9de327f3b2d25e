#include "core/state/PluginState.h"

#include "core/state/StateTreeIds.h"

#include <cmath>
#include <limits>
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
void PluginState::bankLayoutChanged()
{
    ++bankLayoutVersion;
    // Grows only with the bank, whose new nodes were allocated anyway.
    programVersions.resize ((size_t) stateTree.getChildWithName (ids::presets).getNumChildren());
}

void PluginState::programEdited (int position)
{
    if (position >= 0 && position < (int) programVersions.size())
        ++programVersions[(size_t) position];
}

void PluginState::currentProgramEdited()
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

void PluginState::replaceStateTree (juce::ValueTree tree)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    // The swap leaves the old tree in the argument, freed after the lock is released.
    std::swap (stateTree, tree);
    bankLayoutChanged();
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
    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        stateTree.setProperty (ids::currentProgramIndex, index, nullptr);
        setCurrentProgramNode (index);
    }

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
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        auto program = stateTree.getChildWithName (ids::presets).getChild (index);

        if (program.isValid())
        {
            program.setProperty (juce::Identifier (key), value, nullptr);
            programEdited (index);
        }
    }

    listeners.queue (&Listener::programMetadataChanged, index, key, value);
}

//==============================================================================
void PluginState::setProgramTree (int index, juce::ValueTree program)
{
    auto copy = program.createCopy();
    juce::ValueTree replaced;
    bool replacedCurrent = false;

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        auto presets = stateTree.getChildWithName (ids::presets);
        replaced = presets.getChild (index);
        presets.removeChild (index, nullptr);
        presets.addChild (copy, index, nullptr);

        // An index outside the bank appended the program instead.
        if (replaced.isValid())
            programEdited (index);
        else
            bankLayoutChanged();

        if (index == readStoredInteger (stateTree[ids::currentProgramIndex]))
        {
            setCurrentProgramNode (index);
            replacedCurrent = true;
        }
    }

    if (replacedCurrent)
        updateMidiMappings();

    listeners.queue (&Listener::programChanged, index, program);
}

void PluginState::addProgramTree (int index, juce::ValueTree program)
{
    auto copy = program.createCopy();
    int position = 0;

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        auto presets = stateTree.getChildWithName (ids::presets);
        const int numPrograms = presets.getNumChildren();

        // An index outside the bank appends; the selection must follow where the
        // program really went, not the index asked for.
        position = (index >= 0 && index <= numPrograms) ? index : numPrograms;
        presets.addChild (copy, position, nullptr);
        bankLayoutChanged();
    }

    const int current = getCurrentProgramIndex();

    if (current >= position)
        setCurrentProgramIndexInternal (current + 1, true);

    notifyStateChanged();
}

void PluginState::removeProgramTree (int index, int next)
{
    juce::ValueTree removed;

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        auto presets = stateTree.getChildWithName (ids::presets);

        // Nothing to remove: leave the selection where it is and tell nobody.
        if (index < 0 || index >= presets.getNumChildren())
            return;

        removed = presets.getChild (index);
        presets.removeChild (index, nullptr);
        bankLayoutChanged();
    }

    if (getCurrentProgramIndex() >= index)
        setCurrentProgramIndexInternal (next > index ? next - 1 : next, true);

    notifyStateChanged();
}

void PluginState::setBankTree (juce::ValueTree bank)
{
    juce::ValueTree previousBank;

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        previousBank = stateTree.getChildWithName (ids::presets);
        stateTree.removeChild (previousBank, nullptr);
        stateTree.addChild (bank, 0, nullptr);
        bankLayoutChanged();
    }

    setCurrentProgramIndexInternal (0, false);
    notifyStateChanged();
}

void PluginState::appendBankTree (juce::ValueTree bank)
{
    std::vector<juce::ValueTree> copies;
    copies.reserve ((size_t) bank.getNumChildren());

    for (const auto& program : bank)
        copies.push_back (program.createCopy());

    {
        const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
        auto presets = stateTree.getChildWithName (ids::presets);

        for (auto& program : copies)
            presets.appendChild (program, nullptr);

        bankLayoutChanged();
    }

    notifyStateChanged();
}

//==============================================================================
void PluginState::parameterChanged (int index, float value)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    const auto& owner = index < numProgramParameters ? currentProgramTree : stateTree;
    auto parameter = findParameterByTag (owner.getChildWithName (ids::parameters), index);

    if (! parameter.isValid())
        return;

    parameter.setProperty (ids::value, (double) value, nullptr);

    if (index < numProgramParameters)
        currentProgramEdited();
}

void PluginState::midiControlAssigned (int source, int parameter, float min, float max)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    auto controllers = controllersOf (currentProgramTree);

    if (! controllers.isValid())
        return;

    auto controller = findByTag (controllers, source);

    if (! controller.isValid())
    {
        controller = juce::ValueTree (ids::controller, { { ids::tag, source } });
        controllers.appendChild (controller, nullptr);
    }

    auto entry = findByTag (controller, parameter);

    if (! entry.isValid())
    {
        entry = juce::ValueTree (ids::entry, { { ids::tag, parameter } });
        controller.appendChild (entry, nullptr);
    }

    entry.setProperty (ids::min, (double) min, nullptr);
    entry.setProperty (ids::max, (double) max, nullptr);
    currentProgramEdited();
}

void PluginState::midiControlRemoved (int source, int parameter)
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    auto controller = findByTag (controllersOf (currentProgramTree), source);
    auto entry = findByTag (controller, parameter);

    // The controller node stays, even when this was its last entry.
    if (entry.isValid())
    {
        controller.removeChild (entry, nullptr);
        currentProgramEdited();
    }
}

void PluginState::midiControlReset()
{
    const vf::ReadWriteMutex::ScopedWriteLock write (treeLock);
    auto controllers = controllersOf (currentProgramTree);

    if (controllers.getNumChildren() == 0)
        return;

    for (int i = controllers.getNumChildren(); --i >= 0;)
        controllers.removeChild (i, nullptr);

    currentProgramEdited();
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
            midiControl.assign (source, readStoredInteger (entry[ids::tag]), toFloat (entry[ids::min]), toFloat (entry[ids::max]));
    }
}

//==============================================================================
void PluginState::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

}
