// A note started in the release of the one before it: where the oscillator's phase restarts,
// the sound goes on without a click.

#include "engine/voice/SoundMeasures.h"
#include "engine/voice/VoiceRig.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace
{
/** Largest step of either channel over samples [from, to). */
double largestStereoStep (const VoiceRig& rig, size_t from, size_t to)
{
    return std::max (SoundMeasures::largestStep (rig.left, from, to), SoundMeasures::largestStep (rig.right, from, to));
}
} // namespace

TEST (VelmoraVoice, NoteStartedInAReleaseTail_RestartsItsPhaseWithoutAClick)
{
    // Presets that restart the oscillator's phase at every note, played again 1 to 10 ms into
    // the release of the note before: the first samples of the new note step no further than
    // the sounding tail does anywhere in its last 20 ms (a cycle of the lowest note).
    for (const char* name : { "Keys 2", "Squarish", "Echoed Disto Bass", "Wild Driver" })
    {
        for (const int note : { 36, 48, 60, 72 })
        {
            for (const double intoRelease : { 0.001, 0.003, 0.005, 0.007, 0.01 })
            {
                VoiceRig rig (48000.0, factoryRowNamed (name));
                rig.noteOn (note, 0.8f);
                rig.render (rig.samplesFor (0.6));
                rig.voice->stopNote (true);
                rig.render (rig.samplesFor (intoRelease));

                const size_t restart = rig.left.size();
                rig.noteOn (note, 0.8f);
                rig.render (rig.samplesFor (0.01));

                const double tailStep = largestStereoStep (rig, restart - (size_t) rig.samplesFor (0.02), restart);
                const double restartStep = largestStereoStep (rig, restart, restart + 8);
                EXPECT_LE (restartStep, tailStep) << name << ", note " << note << ", " << intoRelease * 1000.0 << " ms into the release: step "
                                                  << restartStep << " at the restart, the tail's largest " << tailStep;
            }
        }
    }
}
