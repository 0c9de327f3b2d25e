/*
 * Checks the voice's value laws against fixed numbers, then checks that those laws reach the units
 * of a live voice. Pure laws are called directly; other checks send a setting through
 * parameterChanged or tempoChanged and read it back from the gain, oscillator or delay it ends up
 * in. The parameter test takes one voice through all its steps, so tempo and sync mode carry over
 * from step to step and the order of its calls matters.
 */
#include "engine/voice/VoiceRig.h"

#include "engine/parameters/ParameterLaws.h"
#include "engine/voice/VoiceLaws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Halvorn;

namespace
{
/** The value at the centre of a note-length cell: entry i covers (1 - (i + 1) / 20, 1 - i / 20]. */
float cellCentre (int entry)
{
    // Entry 7 gives 1 - 7.5 / 20 = 0.625 and entry 17 gives 0.125. Half a cell, 0.025, lies on
    // either side, so rounding cannot pick a neighbouring note length.
    return 1.0f - ((float) entry + 0.5f) / 20.0f;
}
} // namespace

TEST (VelmoraVoiceLaws, ValueLaws_AtTheirEndsAndCentres)
{
    struct Case
    {
        const char* law;
        std::function<float (float)> f;
        float value, expected;
    };

    // The synced rates follow from a beat of 500 ms at 120 bpm: a dotted half lasts three beats,
    // 1.5 s, hence 2/3 Hz. The velocity rows at sensitivity 1 fit 60 dB per unit around 0.7:
    // velocity 0 is at -42 dB, or 0.0079433, and velocity 1 at +18 dB, or 7.943282.
    const Case cases[] = {
        { "time", VoiceLaws::timeMs, 0.0f, 0.0f },
        { "time", VoiceLaws::timeMs, 0.5f, 1250.0f },
        { "time", VoiceLaws::timeMs, 1.0f, 10000.0f },
        { "synced time at 120 bpm", [] (float v)
          { return VoiceLaws::syncedTimeMs (v, 120.0f); },
          0.5f, 2000.0f },
        { "synced time at 120 bpm", [] (float v)
          { return VoiceLaws::syncedTimeMs (v, 120.0f); },
          1.0f, 4000.0f },
        { "rate", rateLaw, 0.0f, 0.0067379f },
        { "rate", rateLaw, 0.5f, 1.0f },
        { "rate", rateLaw, 1.0f, 148.41316f },
        { "level", levelLaw, 0.0f, 0.0f },
        { "level", levelLaw, 0.5f, 1.0f },
        { "level", levelLaw, 1.0f, 15.84893f },
        { "ratio", VoiceLaws::ratio, 0.0f, 1.0f / 1024.0f },
        { "ratio", VoiceLaws::ratio, 0.5f, 1.0f },
        { "ratio", VoiceLaws::ratio, 1.0f, 1024.0f },
        { "upper ratio", VoiceLaws::upperRatio, 0.0f, 1.0f },
        { "upper ratio", VoiceLaws::upperRatio, 0.5f, 32.0f },
        { "upper ratio", VoiceLaws::upperRatio, 1.0f, 1024.0f },
        { "frequency", frequencyLaw, 0.0f, 20.463f },
        { "frequency", frequencyLaw, 0.63f, 1565.675f },
        { "frequency", frequencyLaw, 1.0f, 19990.0f },
        { "synced rate 1/2 d at 120 bpm", [] (float v)
          { return VoiceLaws::syncedRateHz (v, 120.0f); },
          cellCentre (17), 2.0f / 3.0f },
        { "synced rate 1/16 at 120 bpm", [] (float v)
          { return VoiceLaws::syncedRateHz (v, 120.0f); },
          cellCentre (7), 8.0f },
        { "synced rate 1/64 t at 120 bpm", [] (float v)
          { return VoiceLaws::syncedRateHz (v, 120.0f); },
          1.0f, 48.0f },
        { "synced rate 1 d at 120 bpm", [] (float v)
          { return VoiceLaws::syncedRateHz (v, 120.0f); },
          0.0f, 1.0f / 3.0f },
        { "detune", VoiceLaws::detune, 0.0f, 0.0f },
        { "detune", VoiceLaws::detune, 0.5f, 1.0f / 400.0f },
        { "detune", VoiceLaws::detune, 1.0f, 0.01f },
        { "detune beyond the 32-bit range", VoiceLaws::detune, 0.0002f, 0.0f },
        { "velocity gain, sensitivity 0", [] (float v)
          { return VoiceLaws::velocityGain (v, 0.0f); },
          0.0f, 1.0f },
        { "velocity gain, sensitivity 0", [] (float v)
          { return VoiceLaws::velocityGain (v, 0.0f); },
          1.0f, 1.0f },
        { "velocity gain, sensitivity 1", [] (float v)
          { return VoiceLaws::velocityGain (v, 1.0f); },
          0.0f, 0.0079433f },
        { "velocity gain, sensitivity 1", [] (float v)
          { return VoiceLaws::velocityGain (v, 1.0f); },
          0.7f, 1.0f },
        { "velocity gain, sensitivity 1", [] (float v)
          { return VoiceLaws::velocityGain (v, 1.0f); },
          1.0f, 7.943282f },
    };

    // The added 1e-7 leaves some room where the expected value, and with it the relative
    // tolerance, is zero.
    for (const auto& c : cases)
        EXPECT_NEAR (c.f (c.value), c.expected, std::abs (c.expected) * 1.0e-3f + 1.0e-7f) << c.law << " at " << c.value;

    EXPECT_EQ (VoiceLaws::velocityGain (0.7f, 0.37f), 1.0f) << "velocity 0.7 is unity for any sensitivity";
}

TEST (VelmoraVoiceLaws, HostileValues_KeepIndicesInTheirTablesAndLawsFinite)
{
    const float hostile[] = { -1.0f, 2.0f, NAN, INFINITY, -INFINITY, 1.0e30f, -1.0e-30f };

    for (float value : hostile)
    {
        const float v = VoiceLaws::toParameterRange (value);
        // NaN fails both comparisons, so it too must come out as a number within the range.
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << value;
        // The laws get the raw value here, not the clamped v, so each must cope with it by itself.
        EXPECT_TRUE (std::isfinite (VoiceLaws::syncedRateHz (value, 120.0f))) << value;
        const int type = VoiceLaws::equaliserType (value);
        EXPECT_TRUE (type >= 0 && type <= 6) << value;
        EXPECT_TRUE (std::isfinite (VoiceLaws::detune (value))) << value;
    }

    EXPECT_EQ (VoiceLaws::equaliserType (1.0f), 6);
    EXPECT_EQ (VoiceLaws::equaliserType (0.99f), 5);
    // 1 / (0.01 * 0.0001^2) is 1e10, above the int limit of about 2.1e9. The check is exact
    // because a detune of 1e-10 would pass for zero within the table's tolerance.
    EXPECT_EQ (VoiceLaws::detune (0.0001f), 0.0f) << "1 / (0.01 v^2) beyond the int range gives no detune";
}

TEST (VelmoraVoiceLaws, ParameterRows_SetDriveSyncedRatesDelaysAndFeedback)
{
    VoiceRig rig (48000.0);
    auto& v = *rig.voice;

    // Drive: the chain fades in below 0.1 at the gains of 0.1.
    const struct
    {
        float drive, gain, postGain;
    } drives[] = { { 0.0f, 0.65f, 0.769231f }, { 0.05f, 0.65f, 0.769231f }, { 1.0f, 64.01f, 0.45f } };

    // The expected gains fit 64 * drive^2 + 0.01 with drive held at 0.1 or more: 0.65 for the
    // first two rows, 64.01 for the last.
    for (const auto& d : drives)
    {
        v.parameterChanged (kDrive, d.drive);
        EXPECT_NEAR (v.driveGainL.getGain(), d.gain, 1.0e-4f) << d.drive;
        EXPECT_NEAR (v.drivePostGainL.getGain(), d.postGain, 1.0e-4f) << d.drive;
    }

    // Synced LFO rate at 120 bpm: "1/2 d" and "1/16" at their cell centres.
    v.parameterChanged (kLfo1SyncMode, 1.0f);
    v.parameterChanged (kLfo1SyncRate, cellCentre (17));
    EXPECT_NEAR (v.lfoOscillator.getFrequency(), 2.0f / 3.0f, 1.0e-5f);
    v.parameterChanged (kLfo1SyncRate, cellCentre (7));
    EXPECT_NEAR (v.lfoOscillator.getFrequency(), 8.0f, 1.0e-4f);
    // The rate parameter is not sent again, so the tempo alone must turn 8 Hz into 4 Hz.
    v.tempoChanged (60.0f);
    EXPECT_NEAR (v.lfoOscillator.getFrequency(), 4.0f, 1.0e-4f) << "a tempo change re-applies the synced rate";

    // Delay lengths: free ones in ms of the line, synced ones halved until they fit the line.
    auto lengthL = [&v]
    { return v.hpfDelay.getChannel (0)->getDelayLength(); };
    v.parameterChanged (kDelaySyncMode, 0.0f);
    v.parameterChanged (kDelayLengthL, 0.25f);
    EXPECT_EQ (lengthL(), 48000) << "1000 ms";
    EXPECT_EQ (v.bpfDelay.getChannel (0)->getDelayLength(), 48000) << "the two delays share their lengths";
    v.parameterChanged (kDelayLengthL, 1.0f);
    EXPECT_EQ (lengthL(), 192000) << "4000 ms";

    // Replaces the 60 bpm set above, at which a quarter note would take 48000 samples. The synced
    // length is sent while sync is still off, so switching sync on must pick up the stored value.
    v.tempoChanged (120.0f);
    v.parameterChanged (kDelaySyncLengthL, cellCentre (13));
    v.parameterChanged (kDelaySyncMode, 1.0f);
    EXPECT_EQ (lengthL(), 24000) << "a quarter note at 120 bpm";
    // Value 0 is the dotted whole note, six beats. At 10 bpm a beat lasts 6 s, so 36 s becomes 18
    // s, still too long, then 9 s, which is 432000 samples at 48 kHz.
    v.parameterChanged (kDelaySyncLengthL, 0.0f);
    v.tempoChanged (10.0f);
    EXPECT_EQ (lengthL(), 432000) << "6 beats at 10 bpm (36 s) halved twice to fit the 10 s line";

    // Feedback: the longer channel's is lowered so both fade at the same rate per second.
    EXPECT_NEAR (VoiceLaws::balancedFeedback (0.8f, 1000.0f, 500.0f), 0.5656854f, 1.0e-6f);
    // With the longer length first, the result above is 0.8 * sqrt (500 / 1000) = 0.5656854. With
    // the shorter one first, the feedback comes back unchanged.
    EXPECT_EQ (VoiceLaws::balancedFeedback (0.8f, 500.0f, 1000.0f), 0.8f);
}

TEST (VelmoraVoiceLaws, KeyLevel_IsUnityAt141HzAndLowerAbove)
{
    const struct
    {
        float pitch, level;
    } cases[] = { { 141.42f, 1.0f }, { 440.0f, 0.7708f } };

    for (const auto& c : cases)
    {
        // A voice of its own for each pitch: the level path is pulled here outside the render.
        VoiceRig rig (44100.0);
        rig.voice->parameterChanged (kPitchOctave, 0.5f);
        // The frequency is the glide's target, and initialize puts the glide there at once, so the
        // level is read at the pitch itself and not on the way to it.
        rig.voice->noteFrequency.setUnit (c.pitch);
        rig.voice->noteGlide.initialize (c.pitch);

        float level[8];
        rig.voice->keyLevelMap.process (level, 8);
        EXPECT_NEAR (level[7], c.level, 0.01f) << c.pitch << " Hz";
    }
}
