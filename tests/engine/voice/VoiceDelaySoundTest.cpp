// The delay section as a listener meets it: echoes that hold at full feedback instead of growing.

#include "engine/voice/SoundMeasures.h"
#include "engine/voice/VoiceRig.h"

#include <gtest/gtest.h>

using namespace Halvorn;

namespace
{
constexpr double kRate = 48000.0;

/** The Init patch with the high-pass delay on at full mix, both lengths at lengthValue (of 4 s). */
void enableHighPassDelay (VelmoraVoice& voice, float feedback, float lengthValue)
{
    for (const auto& [index, value] : { std::pair<int, float>{ kDelayEnable, 1.0f }, { kDelaySyncMode, 0.0f }, { kDelayLengthL, lengthValue }, { kDelayLengthR, lengthValue }, { kHpfDelayMix, 1.0f }, { kHpfDelayFeedback, feedback }, { kHpfDelayCutoff, 0.0f } })
        voice.parameterChanged (index, value);
}
} // namespace

TEST (VelmoraVoice, HighPassDelayEchoes_NeverGrowAboveTheirFirstRepeat)
{
    // Equal lengths, where the cross-feed adds most to the loop.
    for (const float feedback : { 0.5f, 0.84f, 0.9f, 1.0f })
    {
        VoiceRig rig (kRate);
        enableHighPassDelay (*rig.voice, feedback, 0.05f);
        rig.noteOn (60);
        rig.render (rig.samplesFor (0.1));
        rig.voice->stopNote (true);
        rig.render (rig.samplesFor (20.0) - rig.samplesFor (0.1));

        // The first repeat comes 200 ms after the note, which is over (released) by then.
        const double firstRepeat = SoundMeasures::peak (rig.left, (size_t) rig.samplesFor (0.2), (size_t) rig.samplesFor (0.4));
        const double lastSeconds = SoundMeasures::peak (rig.left, (size_t) rig.samplesFor (18.0), rig.left.size());

        ASSERT_GT (firstRepeat, 0.01) << "feedback " << feedback;
        EXPECT_LE (lastSeconds, firstRepeat * 1.05) << "feedback " << feedback << ": first repeat " << SPKitTest::toDecibels (firstRepeat)
                                                    << " dB, last two seconds " << SPKitTest::toDecibels (lastSeconds) << " dB";

        if (feedback == 1.0f)
        {
            EXPECT_GT (lastSeconds, firstRepeat * 0.5) << "full feedback holds";
        }
    }
}
