/*
 * Checks a table that maps MIDI sources to parameters with a range each, and the notifications it
 * sends. The test thread changes the table directly, while a listener on a second queue records
 * each callback as text, delivered only when that queue is drained. Tests therefore compare both
 * the table's content and the exact order of events. The last test makes its changes from another
 * thread, where they have to wait for the table's own queue to be drained.
 */
#include "core/threads/ManualCallQueue.h"
#include "core/state/MidiControl.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Halvorn::MidiControl;
using Events = std::vector<std::string>;

// Ranges are printed with six decimals, so 0.5 becomes "0.500000" and expected events match to
// that precision.
std::string assigned (int source, int parameter, float min, float max)
{
    return "assigned " + std::to_string (source) + " " + std::to_string (parameter) + " " + std::to_string (min) + " " + std::to_string (max);
}

std::string removed (int source, int parameter)
{
    return "removed " + std::to_string (source) + " " + std::to_string (parameter);
}

std::string failed (int source, int parameter)
{
    return "fail " + std::to_string (source) + " " + std::to_string (parameter);
}

// Keeps callbacks as strings in arrival order, so one vector comparison covers their kind,
// arguments and sequence.
struct RecordingListener : public MidiControl::Listener
{
    void midiControlAssigned (int source, int parameter, float min, float max) override
    {
        events.push_back (assigned (source, parameter, min, max));
    }

    void midiControlRemoved (int source, int parameter) override
    {
        events.push_back (removed (source, parameter));
    }

    void midiControlReset() override
    {
        events.push_back ("reset");
    }

    void midiControlFail (int source, int parameter) override
    {
        events.push_back (failed (source, parameter));
    }

    Events events;
};

std::vector<int> parametersOf (const MidiControl& table, int source)
{
    const auto list = table.getAssignments (source);
    std::vector<int> parameters;

    for (int i = 0; i < list.count; ++i)
        parameters.push_back (list.items[i].parameter);

    return parameters;
}

/** A table on an "Audio" queue the test thread owns, watched from a "Gui" queue. */
struct MidiControlOnAudio : public ::testing::Test
{
    // This first drain runs on the test thread, the queue's owner; changes made from here are then
    // expected to show in the table without another drain.
    MidiControlOnAudio()
    {
        audio.synchronize();
        table.addListener (&watcher, gui);
    }

    /** Everything the watcher has been told since the last call. */
    Events heard()
    {
        // Notifications wait in this queue, so it has to be drained before the events are taken.
        // The exchange leaves the list empty for the next call.
        gui.synchronize();
        return std::exchange (watcher.events, {});
    }

    // The table is built on this queue, so the queue is declared first and, with members destroyed
    // in reverse order, outlives it.
    vf::ManualCallQueue audio{ "Audio" };
    vf::ManualCallQueue gui{ "Gui" };
    MidiControl table{ audio };
    RecordingListener watcher;
};
}

TEST_F (MidiControlOnAudio, Assign_SameParameterTwiceUpdatesInPlaceAndReportsBoth)
{
    table.assign (7, 20, 0.0f, 1.0f);
    // The second range runs downwards, from 0.5 to 0, and has to be kept that way rather than
    // sorted.
    table.assign (7, 20, 0.5f, 0.0f);

    const auto list = table.getAssignments (7);
    ASSERT_EQ (list.count, 1);
    EXPECT_EQ (list.items[0].min, 0.5f);
    EXPECT_EQ (list.items[0].max, 0.0f);
    EXPECT_EQ (heard(), (Events{ assigned (7, 20, 0, 1), assigned (7, 20, 0.5f, 0) }));
}

TEST_F (MidiControlOnAudio, SixthAssignmentOfOneSource_RefusedWithFailAndTableUnchanged)
{
    // A source holds five assignments, so parameters 1 to 5 fit and the sixth yields a fail event
    // instead of an assigned one.
    for (int parameter = 1; parameter <= 6; ++parameter)
        table.assign (MidiControl::kPitchWheelSource, parameter, 0.0f, 1.0f);

    EXPECT_EQ (parametersOf (table, MidiControl::kPitchWheelSource), (std::vector<int>{ 1, 2, 3, 4, 5 }));
    const Events events = heard();
    ASSERT_EQ (events.size(), 6u);
    EXPECT_EQ (events.back(), failed (MidiControl::kPitchWheelSource, 6));

    // A full list still takes new ranges for the parameters it holds.
    table.assign (MidiControl::kPitchWheelSource, 3, 0.25f, 0.75f);
    EXPECT_EQ (heard(), (Events{ assigned (MidiControl::kPitchWheelSource, 3, 0.25f, 0.75f) }));
}

TEST_F (MidiControlOnAudio, RemoveThenAssign_NewAssignmentGoesToTheEnd)
{
    for (int parameter : { 20, 21, 22 })
        table.assign (7, parameter, 0.0f, 1.0f);

    // Removing 20 closes the gap and leaves 21, 22, so 30 lands behind them instead of in the
    // freed place.
    table.remove (7, 20);
    table.assign (7, 30, 0.0f, 1.0f);

    EXPECT_EQ (parametersOf (table, 7), (std::vector<int>{ 21, 22, 30 }));
    // Events 0 to 2 are the three assignments, which puts the removal at index 3.
    EXPECT_EQ (heard().at (3), removed (7, 20));
}

TEST_F (MidiControlOnAudio, MissingAssignments_UpdateAndRemoveChangeAndReportNothing)
{
    table.assign (7, 20, 0.0f, 1.0f);
    // Discards the event of the assignment above, so the check below sees only what the four calls
    // report.
    heard();

    // Covers both ways to miss: a parameter absent from a source that has assignments, and a
    // source that has none.
    table.remove (7, 21);
    table.remove (8, 20);
    table.updateMinInternal (7, 21, 0.3f);
    table.updateMaxInternal (9, 20, 0.3f);

    EXPECT_TRUE (heard().empty());
    EXPECT_EQ (parametersOf (table, 7), (std::vector<int>{ 20 }));
}

TEST_F (MidiControlOnAudio, UpdateMinAndMax_ReportTheWholeRange)
{
    table.assign (1, 40, 0.0f, 1.0f);
    // Changing one end reports both, here 0.2 with the untouched 1, so a listener needs no earlier
    // state.
    table.updateMinInternal (1, 40, 0.2f);
    table.updateMaxInternal (1, 40, 0.6f);

    EXPECT_EQ (heard(), (Events{ assigned (1, 40, 0, 1), assigned (1, 40, 0.2f, 1), assigned (1, 40, 0.2f, 0.6f) }));
}

TEST_F (MidiControlOnAudio, Reset_EmptiesEverySourceAndReportsEvenWhenEmpty)
{
    table.reset();
    EXPECT_EQ (heard(), (Events{ "reset" }));

    // 0 and 130 are the lowest and highest sources the table accepts, so clearing is checked at
    // both ends.
    table.assign (0, 1, 0.0f, 1.0f);
    table.assign (130, 2, 0.0f, 1.0f);
    table.reset();

    EXPECT_EQ (table.getAssignments (0).count, 0);
    EXPECT_EQ (table.getAssignments (130).count, 0);
    EXPECT_EQ (heard().back(), "reset");
}

TEST_F (MidiControlOnAudio, SourcesOutsideTheTable_IgnoredByEveryOperation)
{
    // -1 and 131 lie just outside the table, and the extreme integers would expose index
    // arithmetic done before the range check.
    for (int source : { -1, 131, 1000, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (source);
        table.assign (source, 5, 0.0f, 1.0f);
        table.updateMinInternal (source, 5, 0.5f);
        table.updateMaxInternal (source, 5, 0.5f);
        table.remove (source, 5);

        EXPECT_EQ (table.getAssignments (source).count, 0);
    }

    EXPECT_TRUE (heard().empty());
}

TEST_F (MidiControlOnAudio, ParameterAndRange_StoredUnchecked)
{
    // Neither the negative parameter nor the range from 2 down to -1 is rejected or clamped, so
    // users of the table cannot rely on valid values.
    table.assign (3, -7, 2.0f, -1.0f);
    table.assign (3, 999, 0.0f, 0.0f);

    EXPECT_EQ (parametersOf (table, 3), (std::vector<int>{ -7, 999 }));
    EXPECT_EQ (table.getAssignments (3).items[0].min, 2.0f);
}

TEST_F (MidiControlOnAudio, AddListener_ReplaysSourcesInAscendingOrderListsInAssignmentOrder)
{
    // Sources are filled in the order 130, 2, 0 and parameter 9 comes before 4, so the replay
    // matches only if sources are sorted and each list is not.
    table.assign (130, 1, 0.0f, 1.0f);
    table.assign (2, 9, 0.1f, 0.9f);
    table.assign (2, 4, 0.0f, 1.0f);
    table.assign (0, 3, 0.5f, 1.0f);
    const Events expected{ assigned (0, 3, 0.5f, 1), assigned (2, 9, 0.1f, 0.9f), assigned (2, 4, 0, 1), assigned (130, 1, 0, 1) };

    RecordingListener onOwnQueue, onOtherQueue;
    table.addListener (&onOwnQueue, audio);
    table.addListener (&onOtherQueue, gui);

    EXPECT_EQ (onOwnQueue.events, expected) << "the own queue's replay is direct";
    EXPECT_TRUE (onOtherQueue.events.empty()) << "another queue's replay waits for its drain";

    // Made while the gui replay is still undelivered, so the drain has to hand over the old
    // assignments first and this change last.
    table.assign (5, 5, 0.0f, 1.0f);
    gui.synchronize();

    Events thenTheChange = expected;
    thenTheChange.push_back (assigned (5, 5, 0, 1));
    EXPECT_EQ (onOtherQueue.events, thenTheChange);

    // Unlike the replay, a later change reaches the listener on the table's own queue through a
    // drain.
    audio.synchronize();
    EXPECT_EQ (onOwnQueue.events, thenTheChange);
    // These listeners are locals that end before the fixture's table does, so they have to be
    // unregistered here.
    table.removeListener (&onOwnQueue);
    table.removeListener (&onOtherQueue);
}

TEST_F (MidiControlOnAudio, ChangesFromAnotherThread_TakeEffectAtTheNextDrain)
{
    std::thread messageThread ([this]
                               {
                                   table.assign (7, 20, 0.0f, 1.0f);
                                   table.reset();
                                   table.assign (9, 21, 0.0f, 1.0f); });
    // Joining first ensures that all three calls have been made, so the empty list below shows
    // that they are waiting, not late.
    messageThread.join();

    EXPECT_EQ (table.getAssignments (9).count, 0);
    audio.synchronize();

    // The calls run in the order they were made: the reset clears source 7, and only the later
    // assignment to source 9 remains.
    EXPECT_EQ (table.getAssignments (7).count, 0);
    EXPECT_EQ (parametersOf (table, 9), (std::vector<int>{ 21 }));
    EXPECT_EQ (heard(), (Events{ assigned (7, 20, 0, 1), "reset", assigned (9, 21, 0, 1) }));
}
