/*
 * Shows that getCurrentVoice returns null for a synthesizer without voices and for one holding
 * another type of voice, and returns the very pointer that was added once that voice is a
 * VelmoraVoice.
 */
#include "engine/RecordingVoice.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"
#include "engine/voice/VelmoraVoice.h"

#include <gtest/gtest.h>

TEST (VelmoraSynthesizer, GetCurrentVoice_FindsOnlyAVelmoraVoice)
{
    Halvorn::VelmoraSynthesizer empty;
    EXPECT_EQ (empty.getCurrentVoice(), nullptr);

    std::vector<std::string> log;
    Halvorn::VelmoraSynthesizer other;
    other.addVoice (new RecordingVoice (log));
    EXPECT_EQ (other.getCurrentVoice(), nullptr);

    Halvorn::VelmoraSynthesizer synth;
    auto* voice = new Halvorn::VelmoraVoice();
    synth.addVoice (voice);
    synth.addSound (new Halvorn::VelmoraSound());
    EXPECT_EQ (synth.getCurrentVoice(), voice);
}
