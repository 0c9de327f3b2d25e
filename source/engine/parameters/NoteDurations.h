#pragma once

namespace Halvorn
{
/** Number of tempo-sync note lengths, from a sixty-fourth triplet to a dotted whole. */
constexpr int numNoteDurations = 21;

/** Display names of the note lengths ("1/64 t" ... "1 d"); the entry after the last is null. */
extern const char* const noteDurationNames[numNoteDurations + 1];

/** Length of each note in quarter-note beats, in single precision; the three entries
    after the last are zero. */
extern const float noteDurationBeats[numNoteDurations + 3];

/** The note-length entry of a normalised value, (int) ((1 - value) * 20) kept inside
    0..20: 1 gives the shortest note, 0 the longest, NaN the shortest. */
int noteDurationIndex (float value) noexcept;

} // namespace Halvorn
