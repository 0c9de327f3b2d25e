/*
 * Checks that getCurrentVoice gives null before a voice is added and afterwards the same pointer
 * that was passed to addVoice.
 */
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/synthesizer/VelmoraSynthesizer.h"
#include "engine/voice/VelmoraVoice.h"

#include <gtest/gtest.h>

TEST (VelmoraVoice, Synthesizer_FindsItsVoice)
{
    Halvorn::VelmoraSynthesizer synth;
    EXPECT_EQ (synth.getCurrentVoice(), nullptr);

    auto* voice = new Halvorn::VelmoraVoice();
    synth.addVoice (voice);
    synth.addSound (new Halvorn::VelmoraSound());
    EXPECT_EQ (synth.getCurrentVoice(), voice);
}
