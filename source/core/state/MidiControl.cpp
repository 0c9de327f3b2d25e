/*
 * Holds a fixed-size list of parameter ranges for each MIDI source and reports edits to listeners.
 * The public edit calls move to the bound queue's thread when needed; the Internal methods then
 * take the write lock, look the parameter up with find, change the list and queue the notification
 * before unlocking, so notifications are queued in the order of the edits. Readers copy under the
 * read lock. A new listener is registered first and then gets a snapshot replayed as ordinary
 * assignments.
 */
#include "core/state/MidiControl.h"

#include <algorithm>
#include <array>
#include <memory>

namespace Halvorn
{
MidiControl::MidiControl (vf::CallQueue& boundQueue)
    : queue (boundQueue)
{
}

MidiControl::~MidiControl() = default;

void MidiControl::assign (int source, int parameter, float min, float max)
{
    // On the bound thread the change is in the table when this returns; from another thread it is
    // only posted, so a read straight afterwards may still see the old list.
    if (queue.isAssociatedWithCurrentThread())
        assignInternal (source, parameter, min, max);
    else
        queue.call (&MidiControl::assignInternal, this, source, parameter, min, max);
}

void MidiControl::remove (int source, int parameter)
{
    if (queue.isAssociatedWithCurrentThread())
        removeInternal (source, parameter);
    else
        queue.call (&MidiControl::removeInternal, this, source, parameter);
}

void MidiControl::reset()
{
    if (queue.isAssociatedWithCurrentThread())
        resetInternal();
    else
        queue.call (&MidiControl::resetInternal, this);
}

int MidiControl::find (const AssignmentList& list, int parameter) noexcept
{
    // Stops at count because the slots beyond it may hold leftovers from removed assignments.
    for (int i = 0; i < list.count; ++i)
        if (list.items[i].parameter == parameter)
            return i;

    return -1;
}

void MidiControl::assignInternal (int source, int parameter, float min, float max)
{
    // Has to precede lists[source], a plain array without bounds checks: source 131 would already
    // lie past its end.
    if (! isValidSource (source))
        return;

    const vf::ReadWriteMutex::ScopedWriteLock write (lock);
    auto& list = lists[source];
    const int existing = find (list, parameter);

    // Tested before the limit, so a source that already holds five can still have the range of one
    // of them changed.
    if (existing >= 0)
    {
        list.items[existing].min = min;
        list.items[existing].max = max;
    }
    else if (list.count >= kMaxAssignmentsPerSource)
    {
        listeners.queue (&Listener::midiControlFail, source, parameter);
        return;
    }
    else
    {
        // With count 2 this fills items[2] and leaves count at 3. The branch above keeps count at
        // 4 or less here, so the index fits.
        list.items[list.count++] = { parameter, min, max };
    }

    listeners.queue (&Listener::midiControlAssigned, source, parameter, min, max);
}

void MidiControl::removeInternal (int source, int parameter)
{
    if (! isValidSource (source))
        return;

    const vf::ReadWriteMutex::ScopedWriteLock write (lock);
    auto& list = lists[source];
    const int position = find (list, parameter);

    if (position < 0)
        return;

    // Close the gap so the others keep their order.
    for (int i = position + 1; i < list.count; ++i)
        list.items[i - 1] = list.items[i];

    // With four entries and position 1, the loop moves 2 to 1 and 3 to 2, and count becomes 3.
    // Slot 3 keeps its old value but is no longer read.
    --list.count;
    listeners.queue (&Listener::midiControlRemoved, source, parameter);
}

void MidiControl::resetInternal()
{
    const vf::ReadWriteMutex::ScopedWriteLock write (lock);

    for (auto& list : lists)
        list.count = 0;

    listeners.queue (&Listener::midiControlReset);
}

void MidiControl::updateMinInternal (int source, int parameter, float min)
{
    // The member pointer picks the field, so both ends share one lookup and one report.
    updateBoundInternal (source, parameter, &Assignment::min, min);
}

void MidiControl::updateMaxInternal (int source, int parameter, float max)
{
    updateBoundInternal (source, parameter, &Assignment::max, max);
}

void MidiControl::updateBoundInternal (int source, int parameter, float Assignment::*bound, float value)
{
    if (! isValidSource (source))
        return;

    const vf::ReadWriteMutex::ScopedWriteLock write (lock);
    auto& list = lists[source];
    const int position = find (list, parameter);

    if (position < 0)
        return;

    auto& assignment = list.items[position];
    assignment.*bound = value;
    // Sends both ends although one changed: a range of 0.2 to 0.8 whose max is set to 0.5 is
    // reported as 0.2 and 0.5.
    listeners.queue (&Listener::midiControlAssigned, source, parameter, assignment.min, assignment.max);
}

void MidiControl::addListener (Listener* listener, vf::CallQueue& listenerQueue)
{
    // Registered before the table is read, outside its lock: a change made meanwhile reaches
    // the listener by itself and is part of the replay too, which only assigns, so the
    // listener ends up holding the table whichever it hears first.
    listeners.add (listener, listenerQueue);

    if (&listenerQueue != &queue)
    {
        // Allocated before the lock is taken, to keep the locked part short. The lambda shares
        // ownership, so the snapshot outlives this call.
        auto replay = std::make_shared<Table>();
        const vf::ReadWriteMutex::ScopedReadLock read (lock);
        std::copy (std::begin (lists), std::end (lists), replay->begin());

        // One post under the lock: the replay comes before any change made after the copy.
        listeners.queue1Call (listener, [replay] (Listener& l)
                              { replayTo (l, *replay); });
        return;
    }

    Table replay;

    {
        const vf::ReadWriteMutex::ScopedReadLock read (lock);
        std::copy (std::begin (lists), std::end (lists), replay.begin());
    }

    // The direct replay runs after the lock is released, so the listener may change the
    // table from inside it; later changes are queued on this same queue and come after.
    replayTo (*listener, replay);
}

void MidiControl::replayTo (Listener& listener, const Table& table)
{
    for (int source = 0; source < kNumSources; ++source)
        for (int i = 0; i < table[(size_t) source].count; ++i)
        {
            const auto& a = table[(size_t) source].items[i];
            listener.midiControlAssigned (source, a.parameter, a.min, a.max);
        }
}

void MidiControl::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

MidiControl::AssignmentList MidiControl::getAssignments (int source) const
{
    if (! isValidSource (source))
        return {};

    const vf::ReadWriteMutex::ScopedReadLock read (lock);
    // The returned copy is made before the lock is released, so min, max and count belong
    // together.
    return lists[source];
}

std::vector<int> MidiControl::getSourcesOf (int parameter) const
{
    std::vector<int> sources;
    const vf::ReadWriteMutex::ScopedReadLock read (lock);

    for (int source = 0; source < kNumSources; ++source)
        if (find (lists[source], parameter) >= 0)
            sources.push_back (source);

    return sources;
}

}
