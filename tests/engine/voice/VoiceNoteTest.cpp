/*
 * Plays notes on a voice and checks what rendering, legato, velocity, the pitch wheel, a program
 * change and a flush do to its units. The tests set parameters, bring the voice into the state
 * they need, often by rendering part of a note, then send the event in question and read the
 * envelopes, glide, bend or output directly. An envelope's stage is told by its slope index: the
 * last slope is the release, and an index equal to the number of slopes means it has finished.
 */
#include "engine/voice/VoiceRig.h"

#include "engine/voice/VoiceLaws.h"

#include <gtest/gtest.h>

using namespace Halvorn;

TEST (VelmoraVoiceNotes, Render_PullsChunksOfAtMost256LeftBeforeRight)
{
    VoiceRig rig (44100.0);
    std::vector<const SPKitTest::ConstantSource*> pulls;
    // Both sources log into the same list, which is how the order between the channels shows.
    SPKitTest::ConstantSource left (0.25f, &pulls), right (-0.5f, &pulls);
    rig.voice->outputL.setInput (&left);
    rig.voice->outputR.setInput (&right);
    rig.voice->outputL.setGain (1.0f);
    rig.voice->outputR.setGain (1.0f);
    rig.voice->outputL.reset();
    rig.voice->outputR.reset();

    // The render covers samples 50 to 649, so a write outside it would show at 49 or 650. Its 600
    // samples split into 256 + 256 + 88.
    juce::AudioBuffer<float> buffer (2, 700);
    buffer.clear();
    rig.voice->renderNextBlock (buffer, 50, 600);

    EXPECT_EQ (left.pullSizes, (std::vector<int>{ 256, 256, 88 }));
    EXPECT_EQ (right.pullSizes, (std::vector<int>{ 256, 256, 88 }));
    EXPECT_EQ (pulls, (std::vector<const SPKitTest::ConstantSource*>{ &left, &right, &left, &right, &left, &right }));
    EXPECT_EQ (buffer.getSample (0, 49), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 50), 0.25f) << "the output is written, not added";
    EXPECT_EQ (buffer.getSample (1, 649), -0.5f);
    EXPECT_EQ (buffer.getSample (1, 650), 0.0f);
}

TEST (VelmoraVoiceNotes, LegatoNote_OnlyMovesTheFrequencyAndTheGlideFollows)
{
    VoiceRig rig (44100.0);
    auto& v = *rig.voice;
    const float portaValue = 0.5f; // 1250 ms of glide time
    v.parameterChanged (kPitchPorta, portaValue);

    rig.noteOn (69);
    rig.render (rig.samplesFor (0.3));
    const int ampSlope = v.ampEnvelopeL.getCurrentSlope();
    const float ampLevel = v.ampEnvelopeL.getCurrentLevel();
    const float velocityLevel = v.velocityEnvelopeL.getCurrentLevel();

    // Moves the target an octave up, from 440 to 880 Hz. Nothing is rendered after this, so the
    // glide is still at its start when it is pulled directly below.
    v.updateNote (81, 0.1f, rig.sound.get(), 8192);

    EXPECT_EQ (v.noteFrequency.getUnit(), 880.0f);
    EXPECT_EQ (v.ampEnvelopeL.getCurrentSlope(), ampSlope);
    EXPECT_EQ (v.ampEnvelopeL.getCurrentLevel(), ampLevel);
    EXPECT_EQ (v.velocityEnvelopeL.getCurrentLevel(), velocityLevel) << "the legato velocity has no effect";

    // The glide starts from 440 Hz and passes the middle when a glide unit of the same time at
    // the control rate does.
    const float controlRate = 44100.0f / 8.0f;
    SPKitTest::ConstantSource step (880.0f);
    SPKit::Portamento reference;
    reference.setInput (&step);
    reference.setSamplingRate (controlRate);
    reference.setRate (VoiceLaws::timeMs (portaValue));
    reference.initialize (440.0f);

    // Counts control-rate steps, not audio samples, until the glide reaches 660 Hz, halfway
    // between 440 and 880. The result is -1 if it does not get there within the limit.
    auto samplesToMiddle = [] (SPKit::Processor& glide)
    {
        float block[64];

        for (int done = 0; done < 100000; done += 64)
        {
            glide.process (block, 64);

            for (int i = 0; i < 64; ++i)
                if (block[i] >= 660.0f)
                    return done + i;
        }

        return -1;
    };

    const int expected = samplesToMiddle (reference);
    // Rules out a reference that never arrives or starts past the middle, where equal counts would
    // prove nothing.
    ASSERT_GT (expected, 0);
    EXPECT_EQ (samplesToMiddle (v.noteGlide), expected);
}

TEST (VelmoraVoiceNotes, FreshNote_SetsTheVelocityGainByItsLaw)
{
    const struct
    {
        float sensitivity, velocity;
    } cases[] = { { 0.0f, 0.0f }, { 0.0f, 0.7f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 1.0f, 0.7f }, { 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        // A new voice for each case makes the note start from silence, which the one-sample render
        // relies on.
        VoiceRig rig (44100.0);
        rig.voice->parameterChanged (kAmpVeloSens, c.sensitivity);
        rig.noteOn (60, c.velocity);
        rig.render (1);

        // Into silence the gain is at its target within one sample.
        EXPECT_NEAR (rig.voice->velocityEnvelopeL.getCurrentLevel(), VoiceLaws::velocityGain (c.velocity, c.sensitivity), 1.0e-5f)
            << "sensitivity " << c.sensitivity << ", velocity " << c.velocity;
    }
}

TEST (VelmoraVoiceNotes, PitchWheel_BendsByTheRangeEitherWay)
{
    VoiceRig rig (44100.0);
    rig.voice->parameterChanged (kPitchBendRange, 0.5f);

    // Wheel value 8192 lies just above the middle of 0 to 16383: 2 * 8192 / 16383 - 1 is about
    // 0.000061, which the range of 0.5 halves. So a tiny bend is expected there, not zero.
    const struct
    {
        int wheel;
        float bend;
    } cases[] = { { 0, -0.5f }, { 8192, 0.0000610f * 0.5f }, { 16383, 0.5f } };

    for (const auto& c : cases)
    {
        rig.voice->pitchWheelMoved (c.wheel);
        EXPECT_NEAR (rig.voice->bendAmount.getUnit(), c.bend, 1.0e-7f) << c.wheel;
    }
}

TEST (VelmoraVoiceNotes, ProgramChange_RestartsModulatorsWhileHeldAndEndsEnvelopesInRelease)
{
    VoiceRig rig (44100.0);
    auto& v = *rig.voice;
    v.parameterChanged (kAmpEnvRelease, 0.8f); // a release of about 5 s

    rig.noteOn (60);
    rig.render (rig.samplesFor (0.5));
    const int ampSlope = v.ampEnvelopeL.getCurrentSlope();
    // Makes sure the amplitude envelope has not reached its release when the program changes.
    ASSERT_LT (ampSlope, v.ampEnvelopeL.getNumSlopes() - 1);

    v.currentProgramChanged (3);
    EXPECT_EQ (v.ampEnvelopeL.getCurrentSlope(), ampSlope) << "the held note goes on";
    EXPECT_EQ (v.lfoEnvelope.getCurrentSlope(), 0);
    EXPECT_EQ (v.vibraEnvelope.getCurrentSlope(), 0);
    EXPECT_EQ (v.trillEnvelope.getCurrentSlope(), 0);

    v.stopNote (true);
    // A tenth of a second is well inside the release, so the level is still above zero and the
    // drop to zero checked below comes from the program change.
    rig.render (rig.samplesFor (0.1));
    ASSERT_EQ (v.ampEnvelopeL.getCurrentSlope(), v.ampEnvelopeL.getNumSlopes() - 1);
    ASSERT_GT (v.ampEnvelopeL.getCurrentLevel(), 0.0f);

    v.currentProgramChanged (4);
    for (SPKit::CubicEnv* envelope : { &v.ampEnvelopeL, &v.ampEnvelopeR, &v.lfoEnvelope, &v.vibraEnvelope, &v.trillEnvelope })
        EXPECT_EQ (envelope->getCurrentSlope(), envelope->getNumSlopes()) << "every envelope is at its end";
    EXPECT_EQ (v.ampEnvelopeL.getCurrentLevel(), 0.0f);
}

TEST (VelmoraVoiceNotes, Flush_SilencesFiltersAndDelaysAndSettlesTheBend)
{
    VoiceRig rig (44100.0);
    auto& v = *rig.voice;
    // High feedback keeps the echoes going, while the short release ends the note itself soon
    // after the key is let go.
    const std::pair<int, float> echoes[] = { { kDelayEnable, 1.0f }, { kDelayLengthL, 0.1f }, { kDelayLengthR, 0.12f }, { kHpfDelayMix, 1.0f }, { kHpfDelayFeedback, 0.9f }, { kBpfDelayMix, 1.0f }, { kBpfDelayFeedback, 0.9f }, { kAmpEnvRelease, 0.1f }, { kPitchBendRange, 1.0f } };
    for (const auto& [index, value] : echoes)
        v.parameterChanged (index, value);

    rig.noteOn (57);
    rig.render (rig.samplesFor (0.3));
    v.stopNote (true);
    // Gives flush a full upward bend to settle.
    v.pitchWheelMoved (16383);
    rig.render (rig.samplesFor (0.3));
    // Drops the note and its release from the output, so the level measured next is that of the
    // echoes.
    rig.clearOutput();
    rig.render (rig.samplesFor (0.1));
    const double echoLevel = SPKitTest::rms (rig.left);
    // Without this floor, silence after the flush could just mean that the echoes had already died
    // away.
    ASSERT_GT (echoLevel, 1.0e-3) << "the echoes ring on after the note";

    v.flush();
    EXPECT_EQ (v.bendAmount.getUnit(), 0.0f);
    rig.clearOutput();
    rig.render (rig.samplesFor (0.1));
    // A thousandth is 60 dB down; the left channel's echo level is the yardstick for both
    // channels.
    EXPECT_LT (SPKitTest::rms (rig.left), echoLevel * 1.0e-3);
    EXPECT_LT (SPKitTest::rms (rig.right), echoLevel * 1.0e-3);
}
