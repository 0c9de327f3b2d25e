/*
 * Checks how the synthesizer turns MIDI messages into calls on its voices. Each test feeds a list
 * of messages to a RecordingSynth and compares the lines its voices wrote, so both the calls and
 * their order count. Most tests use a single voice, which makes a legato change show up as
 * "update" and a fresh note on a voice still in its tail as "stop hard" followed by "start".
 * Pedals, the pitch wheel, velocity, voice choice and the limit on held keys build on that scheme.
 */
#include "engine/RecordingVoice.h"

#include <gtest/gtest.h>

namespace
{
juce::MidiMessage on (int note, int velocity = 127, int channel = 1)
{
    // The cast selects the overload that takes 0 to 127 rather than a float from 0 to 1. The
    // default of 127 reaches the voice as 1, hence "v1" in the expected lines.
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64);
}

juce::MidiMessage cc (int controller, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

juce::MidiMessage wheel (int value, int channel = 1)
{
    // The wheel has 14 bits, 0 to 16383, with its centre at 8192; an untouched wheel therefore
    // reads "w8192" in a start line.
    return juce::MidiMessage::pitchWheel (channel, value);
}

struct Case
{
    const char* name;
    std::vector<juce::MidiMessage> events;
    // The complete log, in order: an extra or missing line fails the case.
    std::vector<std::string> expected;
};

void runCases (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        // A new synthesizer for each case, so held keys, pedals and wheel positions do not carry
        // over.
        RecordingSynth s;
        s.play (c.events);
        EXPECT_EQ (s.log, c.expected) << c.name;
    }
}
}

TEST (Synthesizer, HeldNoteStack_RetunesLegatoAndReturnsToMostRecentHeldKey)
{
    // In the three-key case, releasing 62 leaves 60 and 64 held, so the voice is sent to 64 again
    // although it is already there; releasing 64 then returns it to 60, and releasing 60 stops it.
    // A return to a held key is expected with velocity 100, whatever velocity the key was struck
    // with. After a stop with tail-off the voice still counts as playing, which is why the next
    // key first logs "stop hard".
    runCases ({
        { "press A, press B, release B, release A",
          { on (60), on (64), off (64), off (60) },
          { "start 60 v1 w8192", "update 64 v1", "update 60 v100", "stop tail" } },
        { "press A, press B, release A, release B",
          { on (60), on (64), off (60), off (64) },
          { "start 60 v1 w8192", "update 64 v1", "update 64 v100", "stop tail" } },
        { "three keys, middle one released first",
          { on (60), on (62), on (64), off (62), off (64), off (60) },
          { "start 60 v1 w8192", "update 62 v1", "update 64 v1", "update 64 v100", "update 60 v100", "stop tail" } },
        { "same key pressed twice stops only at its second release",
          { on (60), on (60), off (60), off (60) },
          { "start 60 v1 w8192", "update 60 v1", "update 60 v100", "stop tail" } },
        { "note-on with velocity 0 releases like a note-off",
          { on (60), on (60, 0) },
          { "start 60 v1 w8192", "stop tail" } },
        { "a key pressed after the release starts afresh by stealing the voice",
          { on (60), off (60), on (64), off (64) },
          { "start 60 v1 w8192", "stop tail", "stop hard", "start 64 v1 w8192", "stop tail" } },
        { "release of a key never pressed, with the stack empty, releases the voice on it",
          { on (60), off (60), off (60) },
          { "start 60 v1 w8192", "stop tail", "stop tail" } },
        { "release of a key never pressed, with keys held, returns to the last held key",
          { on (60), off (64) },
          { "start 60 v1 w8192", "update 60 v100" } },
        { "program change, aftertouch and channel pressure are ignored",
          { on (60), juce::MidiMessage::programChange (1, 5), juce::MidiMessage::aftertouchChange (1, 60, 90), juce::MidiMessage::channelPressureChange (1, 90), off (60) },
          { "start 60 v1 w8192", "stop tail" } },
    });
}

TEST (Synthesizer, Pedals_SustainAndSostenutoHoldReleasedNotes)
{
    // Controllers 64, 66 and 67 are the sustain, sostenuto and soft pedals. A pedal pressed before
    // any note leaves no "cc" line, because no voice is playing to receive it, but its state still
    // applies to later notes. When a pedal lifts, the held note is stopped first and the
    // controller line follows: "stop tail", then "cc 64 0".
    runCases ({
        { "sustain holds a release until the pedal lifts",
          { cc (64, 127), on (60), off (60), cc (64, 0) },
          { "start 60 v1 w8192", "stop tail", "cc 64 0" } },
        { "sustain lifted while the key is held stops nothing",
          { on (60), cc (64, 127), cc (64, 0), off (60) },
          { "start 60 v1 w8192", "cc 64 127", "cc 64 0", "stop tail" } },
        { "sustain on another channel does not hold the note",
          { cc (64, 127, 2), on (60), off (60) },
          { "start 60 v1 w8192", "stop tail" } },
        { "sustained key pressed again is released, then restarted",
          { cc (64, 127), on (60), off (60), on (60) },
          { "start 60 v1 w8192", "stop tail", "stop hard", "start 60 v1 w8192" } },
        { "sostenuto holds the note down when it was pressed",
          { on (60), cc (66, 127), off (60), cc (66, 0) },
          { "start 60 v1 w8192", "cc 66 127", "stop tail", "cc 66 0" } },
        { "sostenuto does not hold a note started after it was pressed",
          { on (60), cc (66, 127), off (60), on (64), off (64), cc (66, 0) },
          { "start 60 v1 w8192", "cc 66 127", "stop hard", "start 64 v1 w8192", "stop tail", "cc 66 0" } },
        { "sostenuto pressed with nothing sounding holds nothing",
          { cc (66, 127), on (60), off (60) },
          { "start 60 v1 w8192", "stop tail" } },
        { "soft pedal reaches the voice but changes nothing",
          { on (60), cc (67, 127), off (60) },
          { "start 60 v1 w8192", "cc 67 127", "stop tail" } },
    });
}

TEST (Synthesizer, AllNotesOff_EmptiesStackClearsSustainAndReleasesVoice)
{
    // All sound off (120) and all notes off (123) are expected to behave alike, both letting the
    // voice tail off.
    for (const int controller : { 120, 123 })
    {
        // The messages from runCases carry just the case name, so this adds which controller
        // failed.
        SCOPED_TRACE (controller);
        // Had the stack survived, key 67 would log "update 67 v1" instead of a new start; had
        // sustain survived, releasing 62 would log nothing.
        runCases ({
            { "held keys are forgotten, so the next key starts afresh",
              { on (60), on (64), cc (controller, 0), on (67) },
              { "start 60 v1 w8192", "update 64 v1", "stop tail", "stop hard", "start 67 v1 w8192" } },
            { "sustain is cleared, so the next release stops at once",
              { cc (64, 127), on (60), off (60), cc (controller, 0), on (62), off (62) },
              { "start 60 v1 w8192", "stop tail", "stop hard", "start 62 v1 w8192", "stop tail" } },
        });
    }
}

TEST (Synthesizer, PitchWheel_IsRememberedPerChannelForLaterNotes)
{
    // The move to 1000 finds no playing voice and so logs no "wheel" line, yet the later start
    // carries it as w1000. The move to 16383 reaches the sounding voice directly.
    runCases ({
        { "wheel moved before the note reaches its start",
          { wheel (1000), on (60), wheel (16383) },
          { "start 60 v1 w1000", "wheel 16383" } },
        { "wheel on another channel leaves this channel centred",
          { wheel (1000, 2), on (60) },
          { "start 60 v1 w8192" } },
    });
}

TEST (Synthesizer, NoteOn_ScalesVelocityAndCountsFreshStarts)
{
    RecordingSynth s;
    const auto* voice = s.voices[0];

    s.play ({ on (60, 64) });
    EXPECT_FLOAT_EQ (voice->lastVelocity, 64.0f / 127.0f);

    // Key 60 has to be released first. With it still held, 62 would be a legato update, which
    // leaves lastVelocity at 64/127.
    s.play ({ off (60), on (62, 127) });
    EXPECT_EQ (voice->lastVelocity, 1.0f) << "full velocity must be exactly 1";

    // Two fresh starts so far, 60 and then 62.
    EXPECT_EQ (voice->getNoteOnTime(), 2u);
    EXPECT_TRUE (voice->isKeyDown());

    s.play ({ off (62) });
    EXPECT_FALSE (voice->isKeyDown());
    EXPECT_EQ (voice->getCurrentlyPlayingNote(), 62) << "a tail-off stop still counts as playing";
}

TEST (Synthesizer, FindFreeVoice_PrefersIdleVoicesThenStealsTheOldest)
{
    RecordingSynth s (2);
    // Each key is released before the next one, since a held key would make the next an update on
    // the same voice. The released voices stay in their tails and so are not idle.
    s.play ({ on (60), off (60), on (62), off (62), on (64) });

    // Voice 1 is scanned first; voice 0 is still idle for the second note; the third steals
    // voice 1, whose start is the older.
    const std::vector<std::string> expected{ "1: start 60 v1 w8192", "1: stop tail", "0: start 62 v1 w8192", "0: stop tail", "1: stop hard", "1: start 64 v1 w8192" };
    EXPECT_EQ (s.log, expected);
}

TEST (Synthesizer, HeldNoteStack_StaysBoundedUnderNoteOnsWithoutNoteOffs)
{
    // A stuck controller can send thousands of note-ons; the stack keeps the newest
    // entries and the voice still follows the keys.
    std::vector<juce::MidiMessage> events;
    for (int i = 0; i < 5000; ++i)
        events.push_back (on (60));
    events.push_back (on (72));
    // Releasing 72 can return to 60 only if the stack still holds an entry for it below the newest
    // key.
    events.push_back (off (72));

    RecordingSynth s;
    s.play (events);
    // Keeps size() - 2 from wrapping around in unsigned arithmetic when the log is too short.
    ASSERT_GE (s.log.size(), 2u);
    EXPECT_EQ (s.log[s.log.size() - 2], "update 72 v1");
    EXPECT_EQ (s.log.back(), "update 60 v100");
}
