// A preset sounds the same whatever program was played before it: the voice keeps no setting of
// the previous program that the new one does not set again.

#include "engine/voice/SoundMeasures.h"
#include "engine/voice/VoiceRig.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace
{
/** Note 60 held for a second on preset row, switched to (as a program change does) from a voice
    that played preset before: the left channel. */
std::vector<float> renderAfter (int before, int row)
{
    VoiceRig rig (48000.0, before);
    rig.noteOn (60);
    rig.render (rig.samplesFor (0.2));
    rig.voice->stopNote (true);
    rig.render (rig.samplesFor (2.0));

    rig.voice->currentProgramChanged (row);
    rig.loadPreset (row);
    rig.clearOutput();
    rig.noteOn (60);
    rig.render (rig.samplesFor (1.0));
    return rig.left;
}
} // namespace

TEST (VelmoraVoice, AmplitudeSyncSwitchBetweenZeroAndOne_SoundsTheSameAfterAnyProgram)
{
    // These presets hold 0.5 or 0.189428 in the amplitude envelope's sync switch: the free times
    // apply, whatever attack, hold and release the program before left behind. Free-running
    // modulators may stand at other phases; the envelope may not differ.
    const char* const presets[] = { "Drillerlead", "C-Driver", "Screamer", "Electrified 1", "Electrified 2", "Boosterlead" };
    const int slowAttack = factoryRowNamed ("Slow ATK");
    const int quickAttack = factoryRowNamed ("Zamboonie");

    for (const char* name : presets)
    {
        const int row = factoryRowNamed (name);
        const auto afterSlow = renderAfter (slowAttack, row);
        const auto afterQuick = renderAfter (quickAttack, row);

        const double firstSecondDifference = SPKitTest::toDecibels (SPKitTest::rms (afterSlow)) - SPKitTest::toDecibels (SPKitTest::rms (afterQuick));
        EXPECT_LT (std::abs (firstSecondDifference), 0.5) << name << ": level of the first second after \"Slow ATK\" minus after \"Zamboonie\", dB";

        const int window = (int) afterSlow.size() / 10;
        const auto levelsAfterSlow = SoundMeasures::levelOverTimeDb (afterSlow, window);
        const auto levelsAfterQuick = SoundMeasures::levelOverTimeDb (afterQuick, window);

        for (size_t w = 0; w < levelsAfterSlow.size(); ++w)
            EXPECT_NEAR (levelsAfterSlow[w], levelsAfterQuick[w], 2.0) << name << ", 100 ms window " << w;
    }
}
