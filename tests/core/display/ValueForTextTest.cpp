/*
 * Tests the way back from text to parameter value, with the display converter as the judge: a text
 * is looked up, and the value found is converted again and compared with the text expected. The
 * first test feeds in the display's own texts for the host parameters with sync off and on, the
 * second texts as a user might type them. The last two cover which value wins when several show
 * the same text, and which texts give no value.
 */
#include "core/display/ValueForText.h"
#include "core/display/VelmoraStringConvert.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <gtest/gtest.h>

#include <map>

using namespace Halvorn;

namespace
{
/** The sync switches all on or all off, and a sample rate, as the processor reports them. */
struct SyncSwitches : StringConvert::Parameters
{
    explicit SyncSwitches (float value)
        : switchValue (value)
    {
    }

    // Apart from the listed switches each parameter reads as 0, so the texts depend only on the
    // value converted and the switch state.
    float getParameter (int index) const override
    {
        for (const int syncSwitch : { kLfo1SyncMode, kVibraSyncMode, kBleepSyncMode, kAmpEnvSyncMode, kLpfEnvSyncMode, kHpfEnvSyncMode, kDelaySyncMode })
            if (index == syncSwitch)
                return switchValue;

        return 0.0f;
    }

    float getSampleRate() const override
    {
        return 44100.0f;
    }

    float switchValue;
};

// Values crowd around the centre and the ends, where displays change to texts such as Off, Inf or
// -Inf dB.
const float spread[] = { 0.0f, 0.0004f, 0.003f, 0.02f, 0.05f, 0.1f, 0.125f, 0.2f, 0.29f, 1.0f / 3.0f, 0.37f, 0.45f, 0.4999f,
                         0.5f, 0.5002f, 0.55f, 0.6f, 0.71f, 0.75f, 0.8f, 0.9f, 0.97f, 0.999f, 1.0f };
}

// Compares texts, not values, because many values can share one text: kOscRetrigMode shows Off for
// both 0.0 and 0.99, so the value found need not be the one started from.
TEST (ValueForText, EveryDisplayTextReadsBackAsAValueShowingThatText)
{
    for (const float syncSwitches : { 0.0f, 1.0f })
    {
        const SyncSwitches parameters (syncSwitches);

        for (int index = 0; index < kNumHostParameters; ++index)
        {
            const VelmoraStringConvert convert (index, &parameters);

            for (const float value : spread)
            {
                const auto text = convert.convert (value);

                // From a present value elsewhere in the range, so that the text must be found.
                const float current = value < 0.5f ? 0.9f : 0.1f;
                const auto found = findValueForText (convert, text, current);
                ASSERT_TRUE (found.has_value()) << "index " << index << ", text " << text << ", switches " << syncSwitches;
                EXPECT_EQ (convert.convert (*found), text) << "index " << index << ", value " << value << ", found " << *found << ", switches " << syncSwitches;
                EXPECT_TRUE (*found >= 0.0f && *found <= 1.0f) << index;
            }
        }
    }
}

TEST (ValueForText, ReadsNumbersWithTheirUnitAnotherUnitOrNone)
{
    struct Case
    {
        int index;
        const char* typed;
        const char* shown;
    };

    // A bare number takes the unit shown, and another unit of the same quantity is converted:
    // 2200ms finds 2.2s, and 12st on an octave display finds +1oct. Case and extra spaces do not
    // matter, and a number beyond the range lands on its end, as 250% does on 100%.
    const Case cases[] = {
        { kDrive, "45%", "45%" },
        { kDrive, "45", "45%" },
        { kDrive, " 45 % ", "45%" },
        { kDrive, "45.4", "45%" }, // the nearest number shown
        { kDrive, "250%", "100%" },
        { kLfo1SyncRate, "1/8", "1/8" },
        { kLfo1SyncRate, "1/8 d", "1/8 d" },
        { kLfo1SyncRate, "1/8D", "1/8 d" },
        { kEq1Type, "High shelf", "High shelf" },
        { kEq1Type, "high SHELF", "High shelf" },
        { kEq1Frq, "640Hz", "640Hz" },
        { kEq1Frq, "640", "640Hz" },
        { kEq1Frq, "0.64kHz", "640Hz" },
        { kEq1Frq, "2.5kHz", "2.5kHz" },
        { kEq1Frq, "2500 Hz", "2.5kHz" },
        { kMasterLevel, "-6.0dB", "-6.0dB" },
        { kMasterLevel, "-6", "-6.0dB" },
        { kMasterLevel, "-Inf dB", "-Inf dB" },
        { kPitchPorta, "2.2s", "2.2s" },
        { kPitchPorta, "2200ms", "2.2s" },
        { kPitchPorta, "10us", "10us" },
        { kPitchOctave, "+1oct", "+1oct" },
        { kPitchOctave, "12st", "+1oct" },
        { kPitchOctave, "-6st", "-6st" },
        { kVibraTune, "+25ct", "+25ct" },
        { kLpfCutoffEnvLevel, "Off", "Off" },
        { kLpfCutoffEnvLevel, "12st", "12st" },
        { kLfo1SyncMode, "On", "On" },
        { kLfo1EnvHold, "Inf", "Inf" },
    };

    const SyncSwitches parameters (0.0f);

    for (const auto& c : cases)
    {
        const VelmoraStringConvert convert (c.index, &parameters);
        const auto found = findValueForText (convert, c.typed, 0.5f);
        ASSERT_TRUE (found.has_value()) << c.typed;
        EXPECT_EQ (convert.convert (*found), c.shown) << c.typed << " found " << *found;
    }
}

// When several values show the text, the present value is kept if it is one of them; otherwise an
// end of the range or the centre is taken before some value in between.
TEST (ValueForText, PrefersThePresentValueTheEndsAndTheCentre)
{
    const SyncSwitches parameters (0.0f);
    const VelmoraStringConvert eqType (kEq1Type, &parameters), drive (kDrive, &parameters), trigger (kOscRetrigMode, &parameters),
        cutoffEnv (kLpfCutoffEnvLevel, &parameters);

    // An empty optional is unequal to any float, so a failed search fails the check without being
    // dereferenced.
    EXPECT_EQ (findValueForText (trigger, "Off", 1.0f), 0.0f);
    EXPECT_EQ (findValueForText (trigger, "Off", 0.3f), 0.3f); // already off
    EXPECT_EQ (findValueForText (trigger, "On", 0.0f), 1.0f);
    EXPECT_EQ (findValueForText (eqType, "High shelf", 0.0f), 1.0f);
    EXPECT_EQ (findValueForText (eqType, "Low pass", 0.9f), 0.0f);
    EXPECT_EQ (findValueForText (drive, "Off", 0.7f), 0.0f);
    // This level is centred, so its Off lies at 0.5 and not at 0. It also shows no sign, which is
    // why 12st below fits on either side.
    EXPECT_EQ (findValueForText (cutoffEnv, "Off", 0.1f), 0.5f);

    // The side of a symmetric display nearest the present value.
    EXPECT_GT (*findValueForText (cutoffEnv, "12st", 0.9f), 0.5f);
    EXPECT_LT (*findValueForText (cutoffEnv, "12st", 0.1f), 0.5f);
}

TEST (ValueForText, GivesNothingForATextItCannotRead)
{
    const SyncSwitches parameters (0.0f);

    // The texts fail in different ways: nothing to read, an unknown word or unit, a note length
    // that is not in the table, or something left over after the number. NaN is refused although
    // the display itself can show it.
    for (const char* typed : { "", "   ", "banana", "1/7", "12 parsecs", "45%%", "-", "1.2.3dB", "NaN" })
        for (const int index : { kDrive, kEq1Type, kLfo1SyncRate, kOscWave })
            EXPECT_FALSE (findValueForText (VelmoraStringConvert (index, &parameters), typed, 0.5f).has_value()) << typed << " at " << index;

    // A number of another quantity than the parameter shows.
    EXPECT_FALSE (findValueForText (VelmoraStringConvert (kEq1Frq, &parameters), "5ms", 0.5f).has_value());
}
