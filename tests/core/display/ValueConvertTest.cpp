/*
 * Checks the two directions a parameter value passes through on its way to the user: the text
 * shown for it, and the grid it snaps to when it is changed. Two tables hold the expected texts
 * and snapped values, and loops over the whole index range add out-of-range, infinite and NaN
 * input. Both conversions can depend on other parameters, such as a sync switch, so a small fake
 * supplies those values and the sample rate. The last test checks the note length table that the
 * beat-synced rates are named from.
 */
#include "core/display/BeatSyncQuantizeParamConvert.h"
#include "core/display/EqTypes.h"
#include "engine/parameters/NoteDurations.h"
#include "core/display/ParamConvert.h"
#include "core/display/QuantizeParamConvert.h"
#include "core/display/TuneQuantizeParamConvert.h"
#include "engine/parameters/VelmoraParameterIndex.h"
#include "core/display/VelmoraStringConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

using namespace Halvorn;

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** Parameter values and a sample rate as the processor or the editor would report them. */
struct FakeParameters : StringConvert::Parameters
{
    std::map<int, float> values;
    float sampleRate = 44100.0f;

    float getParameter (int index) const override
    {
        // An index that is not in the map reads as 0, so a row that lists no sync switch is tested
        // with sync off.
        const auto found = values.find (index);
        return found != values.end() ? found->second : 0.0f;
    }

    float getSampleRate() const override
    {
        return sampleRate;
    }
};

// Builds a new converter for each call, so nothing carries over between rows. The parameters may
// be null, which one test below relies on.
std::string displayText (int index, float value, const StringConvert::Parameters* parameters)
{
    return VelmoraStringConvert (index, parameters).convert (value).toStdString();
}

struct DisplayCase
{
    int index;
    float value;
    // Values of other parameters that the shown text depends on, by index.
    std::map<int, float> others;
    float sampleRate;
    const char* expected;
};

const std::vector<DisplayCase> displayCases = {
    { kOscRetrigMode, 1.0f, {}, 44100.0f, "On" },
    { kOscRetrigMode, 0.99f, {}, 44100.0f, "Off" },
    { kOscPhase, 0.2f, {}, 44100.0f, "0.200" },
    { kOscMultiLevel, 0.5f, {}, 44100.0f, "50%" },
    { kOscMultiLevel, 0.0f, {}, 44100.0f, "Off" },
    { kLpfResonance, 0.455f, {}, 44100.0f, "45%" },
    { kOscLowCut, 1.0f, {}, 44100.0f, "0.0dB" },
    { kOscLowCut, 0.5f, {}, 44100.0f, "-6.0dB" },
    { kOscLowCut, 0.0f, {}, 44100.0f, "-Inf dB" },
    { kOscWave, 0.0f, {}, 44100.0f, "100/0" },
    { kOscWave, 0.5f, {}, 44100.0f, "50/50" },
    { kOscWave, 1.0f, {}, 44100.0f, "0/100" },
    { kOscTrim, 0.5f, {}, 44100.0f, "0.0dB" },
    { kPitchPorta, 0.01f, {}, 44100.0f, "10us" },
    { kPitchPorta, 0.1f, {}, 44100.0f, "10ms" },
    { kPitchPorta, 0.6f, {}, 44100.0f, "2.2s" },
    { kPitchPorta, 0.0f, {}, 44100.0f, "0" },
    { kPitchOctave, 0.55f, {}, 44100.0f, "+1oct" },
    { kPitchOctave, 0.5f, {}, 44100.0f, "0oct" },
    { kPitchOctave, 0.525f, {}, 44100.0f, "+6st" },
    { kPitchOctave, 1.0f, {}, 44100.0f, "+10oct" },
    { kPitchOctave, 0.45f, {}, 44100.0f, "-1oct" },
    { kPitchOctave, 0.5125f, {}, 44100.0f, "+3st" },
    { kPitchBendRange, 0.5f, {}, 44100.0f, "12st" },
    { kPitchEnvLevel, 0.5f, {}, 44100.0f, "Off" },
    { kPitchEnvLevel, 1.0f, {}, 44100.0f, "100%" },
    { kPitchEnvLevel, 0.0f, {}, 44100.0f, "-100%" },
    { kPitchLfo1Level, 0.5f, {}, 44100.0f, "Off" },
    { kPitchLfo1Level, 1.0f, {}, 44100.0f, "+120st" },
    { kPitchLfo1Level, 0.6f, {}, 44100.0f, "+24.00st" },
    { kBleepTune, 0.9f, {}, 44100.0f, "+96.00st" },
    { kBleepTune, 0.95f, {}, 44100.0f, "+108st" },
    { kLpfCutoffPitchLevel, 0.5f, {}, 44100.0f, "0" },
    { kLpfCutoffPitchLevel, 1.0f, {}, 44100.0f, "+120st" },
    { kLpfCutoffPitchLevel, 0.0f, {}, 44100.0f, "-120st" },
    { kLpfCutoffEnvLevel, 0.25f, {}, 44100.0f, "60st" },
    { kHpfCutoffLfoLevel, 0.5f, {}, 44100.0f, "Off" },
    { kSpreadLfoRate, 0.5f, {}, 44100.0f, "1.0Hz" },
    { kSpreadLfoRate, 0.0f, {}, 44100.0f, "0.01Hz" },
    { kSpreadLfoRate, 1.0f, {}, 44100.0f, "148Hz" },
    { kLfo1DelayTime, 0.1f, { { kLfo1SyncMode, 1.0f } }, 44100.0f, "0.80bt" },
    { kLfo1DelayTime, 0.1f, { { kLfo1SyncMode, 0.0f } }, 44100.0f, "10ms" },
    { kLfo1SyncDelayTime, 0.1f, { { kLfo1SyncMode, 0.0f } }, 44100.0f, "10ms" },
    { kLfo1EnvHold, 1.0f, {}, 44100.0f, "Inf" },
    { kLfo1SyncEnvHold, 1.0f, { { kLfo1SyncMode, 1.0f } }, 44100.0f, "Inf" },
    { kVibraEnvHold, 0.5f, { { kVibraSyncMode, 1.0f } }, 44100.0f, "4.00bt" },
    { kBleepSyncEnvTime, 0.5f, { { kBleepSyncMode, 0.999f } }, 44100.0f, "1.2s" },
    { kLfo1SyncRate, 1.0f, {}, 44100.0f, "1/64 t" },
    { kLfo1SyncRate, 20.0f / 21.0f, {}, 44100.0f, "1/64 t" },
    { kLfo1SyncRate, 0.5f, {}, 44100.0f, "1/8" },
    { kLfo1SyncRate, 0.0f, {}, 44100.0f, "1 d" },
    { kVibraTune, 0.5f, {}, 44100.0f, "Off" },
    { kVibraTune, 0.6f, {}, 44100.0f, "+50ct" },
    { kVibraTune, 0.4f, {}, 44100.0f, "-50ct" },
    { kVibraTune, 1.0f, {}, 44100.0f, "+120.00st" },
    { kAmpVeloSens, 1.0f, {}, 44100.0f, "60dB" },
    { kAmpEnvAttack, 0.05f, { { kAmpEnvSyncMode, 1.0f } }, 44100.0f, "0.40bt" },
    { kAmpEnvAttack, 0.05f, { { kAmpEnvSyncMode, 0.0f } }, 44100.0f, "1ms" },
    { kHpfEnvSyncRelease, 0.0625f, { { kHpfEnvSyncMode, 1.0f } }, 44100.0f, "0.50bt" },
    { kPhaserRate, 0.5f, {}, 44100.0f, "0.50Hz" },
    { kPhaserRangeMin, 0.0f, {}, 44100.0f, "20Hz" },
    { kPhaserRangeMin, 1.0f, {}, 44100.0f, "20kHz" },
    { kPhaserRangeMin, 0.5f, {}, 44100.0f, "640Hz" },
    { kDelayLengthL, 0.125f, {}, 44100.0f, "500ms" },
    { kDelayLengthL, 0.125f, {}, 48000.0f, "500ms" },
    { kDelayLengthL, 1.0f, {}, 44100.0f, "4.0s" },
    { kDelayLengthR, 0.125f, {}, 0.0f, "0" },
    { kHpfDelayCutoff, 0.5f, {}, 44100.0f, "+60st" },
    { kBpfDelayCutoff, 0.0f, {}, 44100.0f, "0" },
    { kEq1Type, 1.0f / 7.0f, {}, 44100.0f, "Low pass" },
    { kEq1Type, 2.0f / 7.0f, {}, 44100.0f, "High pass" },
    { kEq2Type, 1.0f, {}, 44100.0f, "High shelf" },
    { kEq1Frq, 0.0f, {}, 44100.0f, "20Hz" },
    { kEq1Frq, 1.0f, {}, 44100.0f, "20kHz" },
    { kEq2Frq, 0.6f, {}, 44100.0f, "1.3kHz" },
    { kEq1Gain, 0.5f, {}, 44100.0f, "0dB" },
    { kEq1Gain, 1.0f, {}, 44100.0f, "50dB" },
    { kEq1Gain, 0.0f, {}, 44100.0f, "-50dB" },
    { kMasterLevel, 0.5f, {}, 44100.0f, "0.0dB" },
    { kMasterLevel, 0.0f, {}, 44100.0f, "-Inf dB" },
    { kMasterLevel, 1.0f, {}, 44100.0f, "24.0dB" },
    { kNumParameters, 0.25f, {}, 44100.0f, "0.250" },
    { -1, 0.25f, {}, 44100.0f, "0.250" },

    // Values no control produces, as hosts, chunks and MIDI maps may send them.
    { kOscPhase, nan, {}, 44100.0f, "NaN" },
    { kOscRetrigMode, nan, {}, 44100.0f, "NaN" },
    { kEq1Type, inf, {}, 44100.0f, "+Inf" },
    { kLfo1SyncRate, -inf, {}, 44100.0f, "-Inf" },
    { kEq1Type, 1.5f, {}, 44100.0f, "High shelf" },
    { kEq1Type, -0.5f, {}, 44100.0f, "Low pass" },
    { kEq2Type, 1e38f, {}, 44100.0f, "High shelf" },
    { kEq2Type, -1e38f, {}, 44100.0f, "Low pass" },
    { kVibraSyncRate, 1.5f, {}, 44100.0f, "1/64 t" },
    { kVibraSyncRate, -0.5f, {}, 44100.0f, "1 d" },
    { kDelaySyncLengthL, 1e38f, {}, 44100.0f, "1/64 t" },
    { kDelaySyncLengthR, -1e38f, {}, 44100.0f, "1 d" },
    { kOscPhase, 1e38f, {}, 44100.0f, "99999996802856924650656260769173209088.000" },
    { kOscMultiLevel, 1.5f, {}, 44100.0f, "150%" },
    { kOscMultiLevel, -0.5f, {}, 44100.0f, "-50%" },
    { kOscMultiLevel, 1e38f, {}, 44100.0f, "+Inf" },
    { kOscWave, 1.5f, {}, 44100.0f, "-49/149" },
    { kOscWave, 1e38f, {}, 44100.0f, "-Inf" },
    { kPitchOctave, 1.5f, {}, 44100.0f, "+20oct" },
    { kPitchOctave, 1e38f, {}, 44100.0f, "+Inf" },
    { kPitchPorta, -0.5f, {}, 44100.0f, "0" },
    { kPitchPorta, 1e38f, {}, 44100.0f, "+Inf" },
    { kMasterLevel, -0.5f, {}, 44100.0f, "NaN" },
    { kMasterLevel, 1e-30f, {}, 44100.0f, "-Inf dB" },
    { kDelayLengthL, 0.125f, {}, nan, "NaN" },
    { kPhaserRangeMax, 1e38f, {}, 44100.0f, "+Inf" },
};

TEST (ValueConvert, DisplayText_MatchesTheFormatOfEachParameter)
{
    for (const auto& row : displayCases)
    {
        FakeParameters parameters;
        parameters.values = row.others;
        parameters.sampleRate = row.sampleRate;

        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so the message
        // has to name the row.
        EXPECT_EQ (displayText (row.index, row.value, &parameters), row.expected)
            << "index " << row.index << ", value " << row.value;
    }
}

// Checks no particular text, only that there is one and that it fits, for each mix of index,
// switch state, sample rate and value.
TEST (ValueConvert, DisplayText_AnyValueGivesAShortNonEmptyText)
{
    // 3.4e38 lies just below the largest float, so scaling it up, for example by 100 for a
    // percentage, overflows to infinity. 1e-40 is a subnormal number, and -0.0 compares equal to
    // zero but carries a sign.
    const float hostileValues[] = { -0.5f, 1.5f, nan, inf, -inf, 1e38f, -1e38f, 3.4e38f, -3.4e38f, 1e-40f, -0.0f };
    const float switchStates[] = { 0.0f, 1.0f, nan };
    const float sampleRates[] = { 44100.0f, 0.0f, nan, inf, -44100.0f };

    // The range runs one past both ends of the host parameters, so -1 and kNumHostParameters cover
    // indices that name no host parameter.
    for (int index = -1; index <= kNumHostParameters; ++index)
        for (float state : switchStates)
            for (float rate : sampleRates)
            {
                FakeParameters parameters;
                parameters.sampleRate = rate;
                for (int syncSwitch : { kLfo1SyncMode, kVibraSyncMode, kBleepSyncMode, kAmpEnvSyncMode, kLpfEnvSyncMode, kHpfEnvSyncMode })
                    parameters.values[syncSwitch] = state;

                for (float value : hostileValues)
                {
                    const auto text = displayText (index, value, &parameters);
                    EXPECT_FALSE (text.empty()) << "index " << index << ", value " << value;
                    // size() leaves out the terminating null, so a text strictly shorter than the
                    // buffer size still has room for it. Fixed notation makes long texts: 1e38
                    // with three decimals already takes 42 characters.
                    EXPECT_LT (text.size(), VelmoraStringConvert::textBufferSize) << "index " << index;
                }
            }
}

// With no parameters the switch reads as off, giving 10ms instead of 0.80bt, and the sample rate
// reads as 0, which shows a delay length as 0 just as the table row with rate 0 does.
TEST (ValueConvert, DisplayText_WithoutParametersReadsSwitchesAndRateAsZero)
{
    EXPECT_EQ (displayText (kLfo1DelayTime, 0.1f, nullptr), "10ms");
    EXPECT_EQ (displayText (kDelayLengthL, 0.125f, nullptr), "0");
}

TEST (ValueConvert, ParamConvertKind_FollowsTheParameter)
{
    // The sets hold plain index numbers instead of the enum names used in the tables, so
    // renumbering the parameters means updating them here as well.
    const std::map<std::type_index, std::set<int>> kinds = {
        { typeid (TuneQuantizeParamConvert), { 12, 16, 17, 18, 19, 22, 23, 24, 40, 51, 108, 111 } },
        { typeid (BendQuantizeParamConvert), { 13 } },
        { typeid (CenterQuantizeParamConvert), { 15, 121 } },
        { typeid (NoteQuantizeParamConvert), { 34, 45, 56, 104, 105 } },
        { typeid (BeatSyncQuantizeParamConvert), { 35, 36, 37, 46, 47, 48, 57, 58, 59, 69, 70, 71, 72, 80, 81, 82, 83, 90, 91, 92, 93 } },
        { typeid (EqQuantizeParamConvert), { 113, 117 } },
    };

    for (int index = -1; index <= kNumHostParameters; ++index)
    {
        // An index in none of the sets must get exactly the base kind, so a new parameter with its
        // own grid fails here until it is added to a set.
        std::type_index expected = typeid (QuantizeParamConvert);
        for (const auto& [kind, indices] : kinds)
            if (indices.count (index) > 0)
                expected = kind;

        const auto convert = getParamConvert (index, nullptr);
        ASSERT_NE (convert, nullptr);
        // typeid on the dereferenced pointer gives the type of the object itself, not of the
        // pointer, so a derived converter does not pass for the base kind.
        EXPECT_EQ (std::type_index (typeid (*convert)), expected) << "index " << index;
    }
}

struct QuantizeCase
{
    int index;
    float value;
    // Picks the second grid of a parameter that has two; for some parameters it turns snapping off
    // instead.
    bool fine;
    std::map<int, float> others;
    float expected;
};

const std::vector<QuantizeCase> quantizeCases = {
    { kLfo1SyncEnvTime, 0.49f, false, { { kLfo1SyncMode, 0.0f } }, 0.49f },
    { kLfo1SyncEnvTime, 0.49f, true, { { kLfo1SyncMode, 0.0f } }, 0.49f },
    { kLfo1SyncEnvTime, 0.49f, false, { { kLfo1SyncMode, 0.999f } }, 0.49f },
    { kLfo1SyncEnvTime, 0.49f, false, { { kLfo1SyncMode, 1.0f } }, 16.0f / 32.0f },
    { kLfo1SyncEnvTime, 0.49f, true, { { kLfo1SyncMode, 1.0f } }, 502.0f / 1024.0f },
    { kAmpEnvSyncHold, 0.1f, false, { { kAmpEnvSyncMode, 1.0f } }, 3.0f / 32.0f },
    { kHpfEnvSyncRelease, 0.1f, false, { { kLpfEnvSyncMode, 1.0f } }, 0.1f },
    { kLpfCutoffPitchLevel, 0.71f, false, {}, 170.0f / 240.0f },
    { kLpfCutoffPitchLevel, 0.71f, true, {}, 14.0f / 20.0f },
    { kHpfCutoffEnvLevel, 0.71f, true, {}, 14.0f / 20.0f },
    { kPitchOctave, 0.52f, false, {}, 10.0f / 20.0f },
    { kPitchOctave, 0.52f, true, {}, 125.0f / 240.0f },
    { kBpfDelayCutoff, 0.52f, false, {}, 10.0f / 20.0f },
    { kPitchLfo1Level, 0.6042f, false, {}, 145.0f / 240.0f },
    { kPitchLfo1Level, 0.6042f, true, {}, 14501.0f / 24000.0f },
    { kPitchBendRange, 0.51f, false, {}, 12.0f / 24.0f },
    { kLfo1SyncRate, 0.98f, false, {}, 21.0f / 21.0f },
    { kEq1Type, 0.1f, false, {}, 1.0f / 7.0f },
    { kEq2Type, 0.5f, true, {}, 4.0f / 7.0f },
    { kPitchEnvLevel, 0.501f, false, {}, 0.5f },
    { kPitchEnvLevel, 0.501f, true, {}, 0.501f },
    { kMasterLevel, 0.501f, false, {}, 0.5f },
    { kMasterLevel, 0.501f, true, {}, 0.501f },
    { kMasterLevel, 0.503f, false, {}, 0.503f },
    { kVibraTune, 0.501f, false, {}, 0.5f },
    { kVibraTune, 0.501f, true, {}, 0.501f },
    { kVibraTune, 0.6f, false, {}, 0.6f },
    { kOscMod, 0.501f, false, {}, 0.501f },
    { kNumHostParameters, 0.37f, true, {}, 0.37f },
    { -1, 0.37f, false, {}, 0.37f },
};

TEST (ValueConvert, ParamConvert_SnapsToTheParameterGrid)
{
    for (const auto& row : quantizeCases)
    {
        FakeParameters parameters;
        parameters.values = row.others;

        // The float comparison allows a few units in the last place, since the converter may reach
        // the same step by another calculation than the fraction in the table.
        EXPECT_FLOAT_EQ (getParamConvert (row.index, &parameters)->convert (row.value, row.fine), row.expected)
            << "index " << row.index << ", value " << row.value << (row.fine ? " fine" : "");
    }
}

// The depth is not linear over its range: 0.6 shows +50ct, 0.8 about 20 semitones and 1.0 the full
// 120. Snapping therefore has to work on the shown pitch, since equal steps of the value would not
// land on whole semitones.
TEST (ValueConvert, VibratoDepth_SnapsToWholeSemitonesOrCentsOutsideTheLinearZone)
{
    const auto convert = getParamConvert (kVibraTune, nullptr);
    EXPECT_EQ (displayText (kVibraTune, convert->convert (0.8f, false), nullptr), "+20.00st");
    EXPECT_EQ (displayText (kVibraTune, convert->convert (0.8f, true), nullptr), "+20.32st");
    EXPECT_EQ (displayText (kVibraTune, convert->convert (0.2f, false), nullptr), "-20.00st");

    for (int step = 0; step <= 29; ++step)
    {
        // Walks the two outer stretches together, 0.71 to 1.00 and 0.00 to 0.29. The part between
        // them is left out because values there, such as 0.6, keep their place apart from the
        // catch at the centre.
        for (float value : { 0.71f + (float) step * 0.01f, (float) step * 0.01f })
        {
            const auto text = displayText (kVibraTune, convert->convert (value, false), nullptr);
            // The last five characters are compared, so a text shorter than that would make substr
            // throw instead of failing the check. A whole semitone shows zero cents, as in
            // +20.00st.
            EXPECT_EQ (text.substr (text.size() - 5), ".00st") << "value " << value << " shows " << text;
        }
    }
}

// Both grids have one more position than there are names, because 0 and 1 are both positions, so
// exactly one name turns up twice. The set drops the repeat, and its size then shows whether a
// name was skipped.
TEST (ValueConvert, NoteAndEqGrids_ReachEveryEntry)
{
    const auto noteConvert = getParamConvert (kLfo1SyncRate, nullptr);
    std::set<std::string> noteNames;
    // The doubled name is at the top here: 20/21 and 1.0 both show 1/64 t.
    for (int position = 0; position <= numNoteDurations; ++position)
        noteNames.insert (displayText (kLfo1SyncRate, noteConvert->convert ((float) position / (float) numNoteDurations, false), nullptr));
    EXPECT_EQ (noteNames.size(), (size_t) numNoteDurations);

    const auto eqConvert = getParamConvert (kEq1Type, nullptr);
    std::set<std::string> eqNames;
    // Here the doubled name is at the bottom: 0 and 1/7 both show Low pass.
    for (int position = 0; position <= numEqTypes; ++position)
        eqNames.insert (displayText (kEq1Type, eqConvert->convert ((float) position / (float) numEqTypes, false), nullptr));
    EXPECT_EQ (eqNames.size(), (size_t) numEqTypes);
}

// NaN and the infinities must come back as they are, and finite input must stay finite even where
// multiplying by the number of steps would overflow: 3.4e38 * 240 does not fit in a float.
TEST (ValueConvert, ParamConvert_HostileValuesStayDefined)
{
    FakeParameters parameters;
    // With the switches off the synced times would pass through unchanged and their beat grid
    // would go untested.
    for (int syncSwitch : { kLfo1SyncMode, kVibraSyncMode, kBleepSyncMode, kAmpEnvSyncMode, kLpfEnvSyncMode, kHpfEnvSyncMode })
        parameters.values[syncSwitch] = 1.0f;

    for (int index = -1; index <= kNumHostParameters; ++index)
    {
        const auto convert = getParamConvert (index, &parameters);
        for (bool fine : { false, true })
        {
            // NaN is unequal to itself, so it needs isnan, while the infinities can be compared
            // directly.
            EXPECT_TRUE (std::isnan (convert->convert (nan, fine))) << "index " << index;
            EXPECT_EQ (convert->convert (inf, fine), inf) << "index " << index;
            EXPECT_EQ (convert->convert (-inf, fine), -inf) << "index " << index;

            for (float value : { -0.5f, 1.5f, 1e38f, -1e38f, 3.4e38f })
                EXPECT_TRUE (std::isfinite (convert->convert (value, fine))) << "index " << index << ", value " << value;
        }
    }
}

TEST (ValueConvert, NoteDurations_TripletsAndDotsFollowThePlainLength)
{
    // The table goes in threes of triplet, plain and dotted, so the plain lengths sit at 1, 4, 7
    // and so on. Around the 1/4 at entry 13, worth 1 beat, entry 12 is 2/3 of a beat and entry 14
    // is 1.5.
    for (int plain = 1; plain < numNoteDurations; plain += 3)
    {
        const std::string name = noteDurationNames[plain];
        EXPECT_EQ (std::string (noteDurationNames[plain - 1]), name + " t");
        EXPECT_EQ (std::string (noteDurationNames[plain + 1]), name + " d");
        EXPECT_FLOAT_EQ (noteDurationBeats[plain - 1], noteDurationBeats[plain] * 2.0f / 3.0f) << name;
        EXPECT_FLOAT_EQ (noteDurationBeats[plain + 1], noteDurationBeats[plain] * 1.5f) << name;
        // The first plain length has no shorter one before it; 1 - 3 would index before the start
        // of the table.
        if (plain > 1)
        {
            EXPECT_FLOAT_EQ (noteDurationBeats[plain], noteDurationBeats[plain - 3] * 2.0f) << name;
        }
    }

    // The loop compares entries only with each other, so one absolute length is needed to fix the
    // scale. From 1/4 as 1 beat follow 1/8 at entry 10 as 0.5 and 1/2 at entry 16 as 2.
    EXPECT_EQ (std::string (noteDurationNames[13]), "1/4");
    EXPECT_EQ (noteDurationBeats[13], 1.0f);
    // The names end in a null pointer and the beats in three zeros, so both arrays are longer than
    // numNoteDurations.
    EXPECT_EQ (noteDurationNames[numNoteDurations], nullptr);
    for (int entry = numNoteDurations; entry < numNoteDurations + 3; ++entry)
        EXPECT_EQ (noteDurationBeats[entry], 0.0f);
}

} // namespace
