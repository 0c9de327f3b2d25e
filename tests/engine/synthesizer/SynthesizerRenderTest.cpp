/*
 * Drives a synthesizer with MIDI events at chosen sample positions and compares the log left by
 * its recording voice with the exact sequence of note calls expected. The first tests cover where
 * a block is split and which messages are ignored; the later ones cover the lock held during a
 * render and a change of sample rate. Render spans are logged where a test sets logRenders, while
 * the other tests compare note calls alone. The onRender callback runs inside a render, which lets
 * the lock tests act while the lock is held.
 */
#include "engine/RecordingVoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{
#if defined(__linux__)
/** True while the thread sleeps in the kernel (on a lock, here), read from its scheduler state. */
bool isAsleep (long threadId)
{
    char path[64];
    std::snprintf (path, sizeof (path), "/proc/self/task/%ld/stat", threadId);
    const int file = open (path, O_RDONLY);

    // A thread that has already ended has no such file and counts as not asleep, so the polling
    // caller simply looks again.
    if (file < 0)
        return false;

    char stat[512];
    // One byte is kept back for the terminator written at stat[length], without which the search
    // below could run past the data.
    const ssize_t length = read (file, stat, sizeof (stat) - 1);
    close (file);

    if (length <= 0)
        return false;

    // "tid (name) S ...": the state follows the closing bracket of the name.
    stat[length] = 0;
    // Searching from the end matters because a name may contain brackets itself: in "7 (a) b) S"
    // only the last one leads to the S.
    const char* nameEnd = std::strrchr (stat, ')');
    return nameEnd != nullptr && nameEnd[1] == ' ' && nameEnd[2] == 'S';
}
#endif

juce::MidiMessage on (int note)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 127);
}

juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}
}

TEST (Synthesizer, RenderNextBlock_SplitsAtEventsAndDispatchesLateOnesAtTheLastSample)
{
    struct Case
    {
        const char* name;
        int startSample, numSamples;
        std::vector<std::pair<int, juce::MidiMessage>> events;
        std::vector<std::string> expected;
    };

    // A render entry gives a start and a length. With 600 samples from 0 the last sample is 599,
    // so the event at 600 is dispatched there, after the one at 599, and the final span is "render
    // 599 1". With 200 samples from 100 the last sample is 299: the event at 50 is dropped and the
    // one at 400 moves to 299. Releasing 62 while 60 is still held updates the voice back to 60
    // instead of stopping it.
    const std::vector<Case> cases{
        { "events at 0, 100, 599 and 600 of a 600-sample block",
          0,
          600,
          { { 0, on (60) }, { 100, on (62) }, { 599, on (64) }, { 600, on (67) } },
          { "start 60 v1 w8192", "render 0 100", "update 62 v1", "render 100 499", "update 64 v1", "update 67 v1", "render 599 1" } },
        { "a note-off far beyond the block still stops the note",
          0,
          64,
          { { 10, on (60) }, { 10000, off (60) } },
          { "render 0 10", "start 60 v1 w8192", "render 10 53", "stop tail", "render 63 1" } },
        { "events at the same position are dispatched in order with no audio between",
          0,
          100,
          { { 50, on (60) }, { 50, on (62) }, { 50, off (62) } },
          { "render 0 50", "start 60 v1 w8192", "update 62 v1", "update 60 v100", "render 50 50" } },
        { "a block without events is rendered whole",
          0,
          300,
          {},
          { "render 0 300" } },
        { "a block of 0 samples renders nothing but dispatches its events",
          0,
          0,
          { { 0, on (60) }, { 5, off (60) } },
          { "start 60 v1 w8192", "stop tail" } },
        { "a block starting later skips earlier events and clamps to its own end",
          100,
          200,
          { { 50, on (48) }, { 150, on (60) }, { 400, off (60) } },
          { "render 100 50", "start 60 v1 w8192", "render 150 149", "stop tail", "render 299 1" } },
    };

    for (const auto& c : cases)
    {
        // A fresh synthesizer for each case keeps held keys and log entries from carrying over
        // into the next.
        RecordingSynth s;
        s.voices[0]->logRenders = true;
        s.render (c.events, c.startSample, c.numSamples);
        EXPECT_EQ (s.log, c.expected) << c.name;
    }
}

TEST (Synthesizer, RenderPartOfBlock_LeavesLaterEventsToTheLaterParts)
{
    // A block rendered in parts dispatches each event where the whole block would.
    RecordingSynth s;
    s.voices[0]->logRenders = true;
    juce::MidiBuffer midi;

    for (const auto& [position, message] : { std::pair<int, juce::MidiMessage>{ 100, on (60) }, { 300, on (62) }, { 450, off (62) }, { 700, off (60) } })
        midi.addEvent (message, position);

    // This part ends just before sample 300, so the event at 300 waits for the next call, which
    // dispatches it before rendering anything.
    s.synth.renderPartOfBlock (s.buffer, midi, 0, 300);
    s.synth.renderPartOfBlock (s.buffer, midi, 300, 100);
    // Only this closing call pulls in what lies beyond the block: it ends at 600, so the event at
    // 700 is dispatched at sample 599.
    s.synth.renderNextBlock (s.buffer, midi, 400, 200);

    const std::vector<std::string> expected{ "render 0 100", "start 60 v1 w8192", "render 100 200", "update 62 v1", "render 300 100",
                                             "render 400 50", "update 60 v100", "render 450 149", "stop tail", "render 599 1" };
    EXPECT_EQ (s.log, expected);
}

TEST (Synthesizer, RenderNextBlock_IgnoresMessagesCutShortOrWithStatusBytesAsData)
{
    RecordingSynth s;
    juce::MidiBuffer midi;
    // A note-on needs a status byte and two data bytes; the velocity is absent here. The same two
    // bytes then go inside a SysEx message, where they must not be taken for a note either.
    const juce::uint8 truncatedNoteOn[] = { 0x90, 60 };
    midi.addEvent (truncatedNoteOn, (int) sizeof (truncatedNoteOn), 0);
    midi.addEvent (juce::MidiMessage::createSysExMessage (truncatedNoteOn, 2), 1);
    // MIDI data bytes run from 0 to 127, so a set top bit marks a status byte. It stands in the
    // note number, the velocity and the low wheel byte in turn.
    const juce::uint8 noteOnWithStatusInData[] = { 0x90, 0xff, 0x7f };
    const juce::uint8 velocityWithTopBit[] = { 0x90, 60, 0xfe };
    const juce::uint8 wheelWithTopBit[] = { 0xe0, 0x80, 0x40 };
    midi.addEvent (noteOnWithStatusInData, 3, 2);
    midi.addEvent (velocityWithTopBit, 3, 3);
    midi.addEvent (wheelWithTopBit, 3, 4);

    s.synth.renderNextBlock (s.buffer, midi, 0, 16);

    EXPECT_TRUE (s.log.empty());
}

TEST (Synthesizer, Lock_IsReentrantForCallsMadeWhileRendering)
{
    RecordingSynth s;
    int rendersSeen = 0;
    s.voices[0]->onRender = [&]
    {
        // Operations called back from inside the render take the held lock again.
        if (rendersSeen++ == 0)
        {
            // Runs during the first span only; without the count, the second span would start
            // another note 72.
            s.synth.noteOn (1, 72, 1.0f);
            s.synth.allNotesOff (0, true);
            EXPECT_EQ (s.synth.getNumVoices(), 1);
        }
    };

    s.render ({ { 10, on (60) } }, 0, 32);

    // The event at 10 splits the block into two spans, hence two renders. Note 72 starts and is
    // released with a tail inside the first, and the hard stop is logged before note 60 starts.
    const std::vector<std::string> expected{ "start 72 v1 w8192", "stop tail", "stop hard", "start 60 v1 w8192" };
    EXPECT_EQ (s.log, expected);
    EXPECT_EQ (rendersSeen, 2);
}

TEST (Synthesizer, Lock_KeepsOtherThreadsOutUntilTheBlockIsRendered)
{
#if defined(__linux__)
    RecordingSynth s;
    std::atomic<bool> otherThreadStarted{ false }, otherThreadDone{ false };
    std::atomic<long> otherThreadId{ 0 };
    std::thread other;

    s.voices[0]->onRender = [&]
    {
        // A further render must not assign to a thread that is still joinable, which would
        // terminate the program.
        if (other.joinable())
            return;

        other = std::thread ([&]
                             {
            // The id is stored before the started flag, so whoever sees the flag set also reads a
            // valid id.
            otherThreadId = (long) syscall (SYS_gettid);
            otherThreadStarted = true;
            s.synth.allNotesOff (-1, false);
            otherThreadDone = true; });

        // Hold the block until the other thread has been seen asleep on its way into the
        // synthesizer: from then on it can only go on once the lock is released.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        bool seenWaiting = false;

        // The deadline turns a thread that never blocks into a failed expectation instead of a
        // hang.
        while (! seenWaiting && ! otherThreadDone && std::chrono::steady_clock::now() < deadline)
        {
            seenWaiting = otherThreadStarted && isAsleep (otherThreadId);
            std::this_thread::yield();
        }

        EXPECT_TRUE (otherThreadStarted) << "the other thread never ran";
        EXPECT_FALSE (otherThreadDone) << "another thread got in while the block was rendering";
        EXPECT_TRUE (seenWaiting) << "the other thread was never seen waiting for the lock";
    };

    s.render ({}, 0, 16);
    // Joining has to wait until the render has returned: inside the callback it would deadlock, as
    // the other thread needs the lock held there. It also makes reading the log below free of a
    // race.
    other.join();

    EXPECT_TRUE (otherThreadDone);
    EXPECT_EQ (s.log, std::vector<std::string>{ "stop hard" });
#else
    GTEST_SKIP() << "needs the scheduler state of a thread";
#endif
}

TEST (Synthesizer, SetSampleRate_StopsNotesAtOnceOnlyWhenTheRateChanges)
{
    RecordingSynth s;
    EXPECT_EQ (s.synth.getSampleRate(), 0.0);
    // Until a rate is set, the synthesizer reports 0 while its voice already has a usable rate of
    // its own.
    EXPECT_EQ (s.voices[0]->getSampleRate(), 44100.0);

    s.play ({ on (60) });
    s.synth.setSampleRate (48000.0);

    EXPECT_EQ (s.synth.getSampleRate(), 48000.0);
    EXPECT_EQ (s.voices[0]->getSampleRate(), 48000.0);
    EXPECT_EQ (s.voices[0]->getCurrentlyPlayingNote(), -1);

    // The held key was forgotten: the next note starts afresh rather than legato.
    s.play ({ on (64) });
    // Setting the same rate again must leave note 64 sounding, so the log gains no second "stop
    // hard".
    s.synth.setSampleRate (48000.0);

    const std::vector<std::string> expected{ "start 60 v1 w8192", "stop hard", "start 64 v1 w8192" };
    EXPECT_EQ (s.log, expected);
}
