/*
 * Drives automation gestures from two sides, mapped MIDI controller moves and direct calls such as
 * an editor makes, and checks which begin, value and end events a host listener hears. For each
 * parameter the manager counts open gestures, and a countdown in samples closes the mapped ones.
 * However many gestures overlap, the host should hear one begin and one end. Calls made between
 * blocks are followed by a render before their events are checked.
 */
#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

using namespace Halvorn;
using Kind = VelmoraTest::HostListener::Kind;
using VelmoraTest::controller;
using VelmoraTest::ProcessorHarness;
using VelmoraTest::ScopedWrapperType;

namespace
{
struct GestureHarness : public ProcessorHarness
{
    VelmoraTest::HostListener host;

    // The order matters: the controller is assigned, a block is run, and only then is the listener
    // added, so nothing from the set-up is counted in a test.
    GestureHarness()
    {
        prepare();
        processor->state.getMidiControl().assign (7, kLpfResonance, 0.0f, 1.0f);
        render (512);
        processor->addListener (&host);
    }

    // The listener is a member of this struct and is destroyed before the processor in the base,
    // so it must be unregistered here.
    ~GestureHarness()
    {
        processor->removeListener (&host);
    }

    AutomationManager& gestures()
    {
        return processor->automationManager;
    }
};

// Gives controller 7 the values 0, 20, 40, 60 and 80 at samples 0, 10, 20, 30 and 40, all within
// one 512-sample block.
juce::MidiBuffer fiveMoves()
{
    juce::MidiBuffer buffer;

    for (int i = 0; i < 5; ++i)
        buffer.addEvent (controller (7, 20 * i), 10 * i);

    return buffer;
}
}

TEST (AutomationGestures, MappedChangesOpenOneGestureThatEndsHalfASecondAfterTheLast)
{
    GestureHarness h;
    h.render (512, fiveMoves());

    EXPECT_EQ (h.host.count (Kind::begin, kLpfResonance), 1);
    EXPECT_EQ (h.host.count (Kind::value, kLpfResonance), 5);
    EXPECT_EQ (h.gestures().getGestureCount (kLpfResonance), 1);
    // Half a second at 44.1 kHz. The full amount is still there because the block holding the last
    // change takes nothing off it.
    EXPECT_EQ (h.gestures().getAutoEndSamples (kLpfResonance), 22050);

    // The host is told begin, then every value, in that order.
    ASSERT_FALSE (h.host.events.empty());
    EXPECT_EQ (h.host.events.front().kind, Kind::begin);
    EXPECT_EQ (h.host.events.back().kind, Kind::value);
    // Controller 7 is mapped onto 0..1, so its last value, 80, arrives as 80 / 127, about 0.63.
    EXPECT_FLOAT_EQ (h.host.events.back().value, 80.0f / 127.0f);

    int blocks = 0;

    while (h.host.count (Kind::end, kLpfResonance) == 0 && blocks < 100)
    {
        h.render (512);
        ++blocks;
    }

    // 22,050 samples remain after the block of the last change; the gesture ends at the
    // start of the first block that reaches the rest.
    EXPECT_EQ (blocks, 44);
    EXPECT_EQ (h.gestures().getGestureCount (kLpfResonance), 0);
}

TEST (AutomationGestures, EditorAndMappedGesturesOverlapAsOneForTheHost)
{
    GestureHarness h;
    h.gestures().beginParameterChangeGesture (h.processor.get(), kLpfResonance, false);
    h.render (512, fiveMoves());
    EXPECT_EQ (h.host.count (Kind::begin), 1);
    // Two gestures are open inside, one from each side, though the host was told of one begin.
    EXPECT_EQ (h.gestures().getGestureCount (kLpfResonance), 2);

    h.gestures().endParameterChangeGesture (h.processor.get(), kLpfResonance);
    h.render (512);
    EXPECT_EQ (h.host.count (Kind::end), 0);

    // 50 blocks are 25,600 samples, more than the 22,050 the mapped gesture needs to end by
    // itself.
    for (int block = 0; block < 50; ++block)
        h.render (512);

    EXPECT_EQ (h.host.count (Kind::begin), 1);
    EXPECT_EQ (h.host.count (Kind::end), 1);
}

TEST (AutomationGestures, IgnoresUnpairedEndsAndIndicesOutsideTheParameters)
{
    GestureHarness h;
    auto* p = h.processor.get();

    h.gestures().endParameterChangeGesture (p, kDrive);
    h.gestures().endParameterChangeGesture (p, kDrive);
    h.gestures().beginParameterChangeGesture (p, 200, true);
    h.gestures().beginParameterChangeGesture (p, -1, false);
    h.render (512);
    EXPECT_TRUE (h.host.events.empty());
    EXPECT_EQ (h.gestures().getGestureCount (kDrive), 0);

    // After the stray ends, a real gesture still begins and ends once.
    h.gestures().beginParameterChangeGesture (p, kDrive, false);
    h.gestures().endParameterChangeGesture (p, kDrive);
    h.render (512);
    EXPECT_EQ (h.host.count (Kind::begin, kDrive), 1);
    EXPECT_EQ (h.host.count (Kind::end, kDrive), 1);

    // A block of no samples runs no timer down.
    h.render (512, fiveMoves());
    const int timer = h.gestures().getAutoEndSamples (kLpfResonance);
    h.render (0);
    EXPECT_EQ (h.gestures().getAutoEndSamples (kLpfResonance), timer);

    // This closes the mapped gesture early and sets its countdown to 0, so no second end can
    // follow later.
    h.gestures().endAllParameterChangeGestures (p);
    h.render (512);
    EXPECT_EQ (h.host.count (Kind::end, kLpfResonance), 1);
    EXPECT_EQ (h.gestures().getAutoEndSamples (kLpfResonance), 0);
}

TEST (AutomationGestures, AnEditorBeginNeverEndedIsClosedByTheNextEditorGesture)
{
    GestureHarness h;
    auto* p = h.processor.get();

    // A window that went away in the middle of a gesture.
    h.gestures().beginParameterChangeGesture (p, kDrive, false);
    h.render (512);
    EXPECT_EQ (h.gestures().getGestureCount (kDrive), 1);

    // The abandoned begin is still open, so the host hears no new begin. The end that follows
    // closes both at once.
    h.gestures().beginParameterChangeGesture (p, kDrive, false);
    h.gestures().endParameterChangeGesture (p, kDrive);
    h.render (512);
    EXPECT_EQ (h.host.count (Kind::begin, kDrive), 1);
    EXPECT_EQ (h.host.count (Kind::end, kDrive), 1);
    EXPECT_EQ (h.gestures().getGestureCount (kDrive), 0);

    // From then on the host hears every gesture.
    h.gestures().beginParameterChangeGesture (p, kDrive, false);
    h.gestures().endParameterChangeGesture (p, kDrive);
    h.render (512);
    EXPECT_EQ (h.host.count (Kind::begin, kDrive), 2);
    EXPECT_EQ (h.host.count (Kind::end, kDrive), 2);

    // An editor end does not close the gesture of a mapped controller.
    h.render (512, fiveMoves());
    h.gestures().endParameterChangeGesture (p, kLpfResonance);
    // One block takes only 512 of the 22,050 samples, so an end heard here could come only from
    // the editor call.
    h.render (512);
    EXPECT_EQ (h.host.count (Kind::end, kLpfResonance), 0);
    EXPECT_EQ (h.gestures().getGestureCount (kLpfResonance), 1);
}

TEST (AutomationGestures, UnderVst3MappedMovesReachTheHostOnTheMessageThreadInOrder)
{
    // The wrapper type has to be set before the harness creates the processor, which takes it on
    // when constructed.
    ScopedWrapperType vst3 (juce::AudioProcessor::wrapperType_VST3);
    GestureHarness h;
    ASSERT_EQ (h.processor->wrapperType, juce::AudioProcessor::wrapperType_VST3);

    h.render (512, fiveMoves());
    EXPECT_TRUE (h.host.events.empty()); // nothing from the audio thread itself

    ProcessorHarness::runMessageLoop (100);
    // One begin and five values. The assertion stops the test here if any are missing, before the
    // events are looked at one by one.
    ASSERT_EQ (h.host.events.size(), 6u);
    EXPECT_EQ (h.host.events.front().kind, Kind::begin);

    for (size_t i = 1; i < h.host.events.size(); ++i)
        EXPECT_EQ (h.host.events[i].kind, Kind::value);

    for (int block = 0; block < 44; ++block)
        h.render (512);

    // The countdown runs out in the 44th block, but the host hears the end only when the message
    // loop runs.
    ProcessorHarness::runMessageLoop (100);
    EXPECT_EQ (h.host.events.back().kind, Kind::end);
    EXPECT_EQ (h.host.count (Kind::end), 1);
}
