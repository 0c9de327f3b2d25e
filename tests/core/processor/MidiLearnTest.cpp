/*
 * Checks how the processor learns which MIDI source moves a parameter, and how an assigned source
 * then moves it. The tests ask for a learn from the message thread, the audio thread takes the
 * request with the next block, and the outcome is read back after that render. A learn is settled
 * by six events from one source, or by an event once 5000 ms have run out. That time is counted in
 * rendered samples, not by a clock, so the tests let seconds pass by rendering long blocks.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using VelmoraTest::controller;
using VelmoraTest::midiOf;
using VelmoraTest::pitchWheel;
using VelmoraTest::ProcessorHarness;

namespace
{
// In samples, so it is one second only at the 44.1 kHz that prepare() uses by default.
constexpr int kOneSecond = 44100;

struct LearnHarness : public ProcessorHarness
{
    LearnHarness()
    {
        prepare();
        // One block has to run first so that the audio thread owns the request queue; a learn
        // asked for afterwards is then posted to the next block.
        render (512);
    }

    MidiControl::AssignmentList assignmentsOf (int source)
    {
        return processor->state.getMidiControl().getAssignments (source);
    }

    bool isAssigned (int source, int parameter)
    {
        const auto list = assignmentsOf (source);

        for (int i = 0; i < list.count; ++i)
            if (list.items[i].parameter == parameter)
                return true;

        return false;
    }

    // Gives -1 when no learn is running, which includes a request that no block has taken yet.
    int learning()
    {
        return processor->getMidiProcessor().getLearnParameter();
    }
};

// The copies sit on consecutive samples: three from position 10 land on 10, 11 and 12.
juce::MidiBuffer repeated (const juce::MidiMessage& message, int times, int firstPosition = 0)
{
    juce::MidiBuffer buffer;

    for (int i = 0; i < times; ++i)
        buffer.addEvent (message, firstPosition + i);

    return buffer;
}

void append (juce::MidiBuffer& to, const juce::MidiBuffer& from)
{
    // A negative length takes in all events, and the zero offset keeps their positions.
    to.addEvents (from, 0, -1, 0);
}
}

TEST (MidiLearn, SixEventsFromOneSourceSettleTheLearnAtOnce)
{
    LearnHarness h;
    h.processor->learnMidiControl (kLpfResonance, 0.0f, 1.0f);
    EXPECT_EQ (h.learning(), -1); // waits for the next block

    // Controller 7 fills samples 0 to 5 and controller 8 follows from 100 with ten events. The
    // larger count must lose, because the sixth event has already settled the learn.
    auto midi = repeated (controller (7, 10), 6);
    append (midi, repeated (controller (8, 10), 10, 100));
    h.render (512, midi);

    EXPECT_EQ (h.learning(), -1);
    EXPECT_TRUE (h.isAssigned (7, kLpfResonance));
    EXPECT_EQ (h.assignmentsOf (8).count, 0);
}

TEST (MidiLearn, WhenTimeRunsOutTheBusiestSourceWinsAndTiesGoToTheLowerNumber)
{
    struct Case
    {
        const char* what;
        juce::MidiBuffer early;
        juce::MidiBuffer expiring;
        int expectedSource;
    };

    juce::MidiBuffer threeEach = repeated (controller (1, 64), 3);
    append (threeEach, repeated (pitchWheel (9000), 3, 10));

    // The higher number plays first, so arriving early cannot be what decides the tie.
    juce::MidiBuffer tie = repeated (controller (20, 64), 3);
    append (tie, repeated (controller (10, 64), 3, 10));

    const Case cases[] = {
        { "one more pitch-wheel event", threeEach, repeated (pitchWheel (100), 1), MidiControl::kPitchWheelSource },
        { "a tie", tie, repeated (controller (50, 64), 1), 10 },
    };

    for (const auto& c : cases)
    {
        LearnHarness h;
        h.processor->learnMidiControl (kDrive, 0.0f, 1.0f);
        h.render (kOneSecond, c.early);

        // With the early block this makes four seconds, leaving 1000 of the 5000 ms; the expiring
        // block uses up the rest.
        for (int second = 0; second < 3; ++second)
            h.render (kOneSecond);

        EXPECT_EQ (h.learning(), kDrive) << c.what;
        h.render (kOneSecond, c.expiring);

        EXPECT_EQ (h.learning(), -1) << c.what;
        EXPECT_TRUE (h.isAssigned (c.expectedSource, kDrive)) << c.what;
    }
}

TEST (MidiLearn, TooFewEventsEndTheLearnWithoutAnAssignment)
{
    LearnHarness h;
    h.processor->learnMidiControl (kDrive, 0.0f, 1.0f);
    h.render (512, repeated (controller (1, 64), 5));

    // 11 ms went by in the first block; twenty blocks of 250 ms run the time out.
    for (int block = 0; block < 20; ++block)
        h.render (kOneSecond / 4);

    EXPECT_LE (h.processor->getMidiProcessor().getLearnTimeout(), 0);
    // The time is up (11 + 20 * 250 = 5011 ms), yet silent blocks leave the learn open until an
    // event arrives.
    EXPECT_EQ (h.learning(), kDrive);

    // This is controller 1's sixth event, but it comes too late to earn the assignment.
    h.render (512, repeated (controller (1, 64), 1));
    EXPECT_EQ (h.learning(), -1);
    EXPECT_EQ (h.assignmentsOf (1).count, 0);
}

TEST (MidiLearn, CountsDownByWholeMillisecondsAndStandsStillBeforeARateIsKnown)
{
    {
        LearnHarness h;
        h.processor->learnMidiControl (kDrive, 0.0f, 1.0f);
        h.render (512);
        // 512 samples last 11.6 ms at 44.1 kHz, and the fraction is dropped.
        EXPECT_EQ (h.processor->getMidiProcessor().getLearnTimeout(), 5000 - 11);
    }

    {
        // Before prepareToPlay the rate is 0: no division by it.
        ProcessorHarness h;
        h.processor->learnMidiControl (kDrive, 0.0f, 1.0f);
        h.render (512);
        EXPECT_EQ (h.processor->getMidiProcessor().getLearnTimeout(), 5000);
        EXPECT_EQ (h.processor->getMidiProcessor().getLearnParameter(), kDrive);
    }
}

TEST (MidiMapping, MovesParametersOverTheAssignedRange)
{
    struct Case
    {
        const char* what;
        int source;
        float min, max;
        juce::MidiMessage message;
        float expected;
    };

    // The range is applied linearly: from 0.8 to 0.2, full scale gives 0.8 + 1 * (0.2 - 0.8) =
    // 0.2. The wheel divides by 16383, so its centre lies just above one half.
    const Case cases[] = {
        { "controller at full scale", 7, 0.0f, 1.0f, controller (7, 127), 1.0f },
        { "min above max inverts", 7, 0.8f, 0.2f, controller (7, 127), 0.2f },
        { "pitch wheel centre", MidiControl::kPitchWheelSource, 0.0f, 1.0f, pitchWheel (8192), 8192.0f / 16383.0f },
        { "pitch wheel top", MidiControl::kPitchWheelSource, 0.0f, 1.0f, pitchWheel (16383), 1.0f },
        { "channel pressure", MidiControl::kChannelPressureSource, 0.0f, 1.0f, juce::MidiMessage::channelPressureChange (3, 127), 1.0f },
        { "poly aftertouch", MidiControl::kPolyAftertouchSource, 0.0f, 0.5f, juce::MidiMessage::aftertouchChange (2, 60, 127), 0.5f },
    };

    for (const auto& c : cases)
    {
        LearnHarness h;
        h.processor->state.getMidiControl().assign (c.source, kLpfResonance, c.min, c.max);
        h.render (512);

        h.render (512, midiOf ({ { c.message, 3 } }));
        EXPECT_FLOAT_EQ (h.processor->getParameter (kLpfResonance), c.expected) << c.what;
    }

    {
        LearnHarness h;
        h.processor->state.getMidiControl().assign (7, kLpfResonance, 0.0f, 1.0f);
        h.render (512);

        // No mapping while a learn runs.
        const float before = h.processor->getParameter (kLpfResonance);
        h.processor->learnMidiControl (kDrive, 0.0f, 1.0f);
        // The learn request is taken before this block's MIDI is handled, so even an event at
        // sample 0 is not mapped.
        h.render (512, midiOf ({ { controller (7, 0), 0 } }));
        EXPECT_EQ (h.processor->getParameter (kLpfResonance), before);
    }
}
