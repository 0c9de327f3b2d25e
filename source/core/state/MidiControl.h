#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/Listeners.h"
#include "core/threads/ReadWriteMutex.h"

#include <array>
#include <vector>

namespace Halvorn
{
/** The table of which MIDI sources drive which parameters, and over which range.

    A source is 0..127 for the controller numbers, 128 for the pitch wheel, 129 for
    polyphonic aftertouch and 130 for channel pressure; the channel plays no part. Each
    source keeps an ordered list of at most five assignments, never two for the same
    parameter. The table is bound to one call queue: changes run on that queue's thread
    under the write lock and are reported to the listeners through their own queues.
    Sources outside 0..130 (a damaged file can carry any number) are ignored by every
    operation. The lists have fixed room, so no operation allocates apart from posting
    notifications. */
class MidiControl
{
public:
    /** Number of learnable sources: 128 controllers, pitch wheel, poly and channel pressure. */
    static constexpr int kNumSources = 131;
    /** Source number of the pitch wheel. */
    static constexpr int kPitchWheelSource = 128;
    /** Source number of polyphonic aftertouch. */
    static constexpr int kPolyAftertouchSource = 129;
    /** Source number of channel pressure. */
    static constexpr int kChannelPressureSource = 130;
    /** Most assignments one source may hold; a further one is refused. */
    static constexpr int kMaxAssignmentsPerSource = 5;

    /** One source driving one parameter: min is the value at the source's lowest
        position, max at its highest (min above max inverts the control). */
    struct Assignment
    {
        int parameter = 0; /**< Parameter index, stored as given. */
        float min = 0.0f;  /**< Parameter value at the source's lowest value. */
        float max = 0.0f;  /**< Parameter value at the source's full scale. */
    };

    /** The assignments of one source, in the order they were made. */
    struct AssignmentList
    {
        Assignment items[kMaxAssignmentsPerSource]; /**< The first count entries are used. */
        int count = 0;                              /**< Number of assignments held. */
    };

    /** Told, on its own call queue, about every change of the table. */
    class Listener
    {
    public:
        /** An assignment was added, or its range changed. */
        virtual void midiControlAssigned (int source, int parameter, float min, float max) = 0;
        /** An assignment was removed. */
        virtual void midiControlRemoved (int source, int parameter) = 0;
        /** Every assignment was removed. */
        virtual void midiControlReset() = 0;
        /** An assignment was refused because the source already holds five. */
        virtual void midiControlFail (int source, int parameter) = 0;

        virtual ~Listener() = default;
    };

    /** Builds the empty table bound to queue. */
    explicit MidiControl (vf::CallQueue& queue);

    virtual ~MidiControl();

    /** True for the sources 0..130 the table holds. */
    static bool isValidSource (int source) noexcept
    {
        return source >= 0 && source < kNumSources;
    }

    /** Runs assignInternal at once on the bound queue's thread, otherwise posts it there. */
    void assign (int source, int parameter, float min, float max);
    /** Runs removeInternal at once on the bound queue's thread, otherwise posts it there. */
    void remove (int source, int parameter);
    /** Runs resetInternal at once on the bound queue's thread, otherwise posts it there. */
    void reset();

    /** Sets the range of an existing assignment, or appends a new one unless the source
        already holds five (then midiControlFail is reported and nothing changes). */
    void assignInternal (int source, int parameter, float min, float max);
    /** Removes the assignment of parameter from the source and reports it; nothing when absent. */
    void removeInternal (int source, int parameter);
    /** Empties every list and reports midiControlReset, even when the table was empty. */
    void resetInternal();
    /** Changes the min of an existing assignment and reports the whole range; nothing when absent. */
    void updateMinInternal (int source, int parameter, float min);
    /** Changes the max of an existing assignment and reports the whole range; nothing when absent. */
    void updateMaxInternal (int source, int parameter, float max);

    /** Registers listener on listenerQueue, then replays every assignment to it as
        midiControlAssigned, sources in ascending order: called directly before this returns
        when listenerQueue is the table's own queue, otherwise posted to the listener alone,
        as one call. The table's lock is held only to copy it and post that call. */
    void addListener (Listener* listener, vf::CallQueue& listenerQueue);

    /** Drops one registration of listener. */
    void removeListener (Listener* listener);

    /** Copies the assignments of one source under the read lock; an invalid source reads as
        empty. Allocates nothing, so the audio thread may map controllers through it. */
    AssignmentList getAssignments (int source) const;

    /** The sources that hold an assignment of parameter, ascending, all read under one read
        lock so that they come from one moment of the table. Allocates: not for the audio
        thread. */
    std::vector<int> getSourcesOf (int parameter) const;

private:
    using Table = std::array<AssignmentList, kNumSources>;

    static int find (const AssignmentList& list, int parameter) noexcept;
    static void replayTo (Listener& listener, const Table& table);

    /** Sets one end (min or max) of an existing assignment and reports the assignment. */
    void updateBoundInternal (int source, int parameter, float Assignment::*bound, float value);

    AssignmentList lists[kNumSources];
    vf::ReadWriteMutex lock;
    vf::CallQueue& queue;
    vf::Listeners<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (MidiControl)
};

}
