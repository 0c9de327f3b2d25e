/*
 * Pins down the parameter table that hosts and stored files depend on: identifiers, host names,
 * init values, storage kinds, sections and tempo-sync groups. The expected texts and numbers are
 * written out here instead of being taken from the table, so a changed row fails a test. The
 * arrays are read directly at valid indices, while the lookup functions are also asked about
 * placeholders and indices outside the range, where they must give a fixed answer. Further tests
 * check relations between rows, such as unbroken sections and free settings matched with their
 * synced twins.
 */
#include "core/parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace Halvorn;

namespace
{
// Keeps the blank after the colon, so "Osc: TRIG" gives " TRIG". In a name without a colon find
// returns npos, which wraps to 0 when one is added, and the whole text comes back.
std::string labelAfterColon (const std::string& hostName)
{
    return hostName.substr (hostName.find (':') + 1);
}

// The length test has to come first: for a shorter text the unsigned subtraction would wrap to a
// huge position and compare would throw.
bool endsWith (const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
}
} // namespace

TEST (ParameterTable, EveryRowHoldsItsIdentifierHostNameInitValueAndStorage)
{
    // One expected table row. The index is written out so that a row lost, added or moved in the
    // list shows up as a mismatch with its position.
    struct Row
    {
        int index;
        const char* identifier;
        const char* hostName;
        float init;
        ParameterStorage storage;
    };

    // The table as it is published for hosts and stored files; a changed row breaks them.
    const Row rows[] = {
        { 0, "kOscRetrigMode", "Osc: TRIG", 0.0f, ParameterStorage::program },
        { 1, "kOscPhase", "Osc: PHASE", 0.0f, ParameterStorage::program },
        { 2, "kOscMod", "Osc: DETUNE", 0.0f, ParameterStorage::program },
        { 3, "kOscMultiLevel", "Osc: MULTI", 1.0f, ParameterStorage::program },
        { 4, "kOscMultiSpread", "Osc: SPREAD", 0.0f, ParameterStorage::program },
        { 5, "kOscLowCut", "Osc: LOW", 1.0f, ParameterStorage::program },
        { 6, "kOscWave", "Osc: WAVEFORM", 0.0f, ParameterStorage::program },
        { 7, "kOscMass", "Osc: MASS AMOUNT", 0.0f, ParameterStorage::program },
        { 8, "kOscMassRate", "Osc: MASS RATE", 0.25f, ParameterStorage::program },
        { 9, "kOscMassSpread", "Osc: MASS VARI", 0.25f, ParameterStorage::program },
        { 10, "kOscTrim", "Osc: TRIM", 0.5f, ParameterStorage::program },
        { 11, "kPitchPorta", "Pitch: PORTA", 0.0f, ParameterStorage::program },
        { 12, "kPitchOctave", "Pitch: TUNE", 0.5f, ParameterStorage::program },
        { 13, "kPitchBendRange", "Pitch: BEND", 0.5f, ParameterStorage::program },
        { 14, "kPitchEnvTime", "Pitch: ENV TIME", 0.0f, ParameterStorage::program },
        { 15, "kPitchEnvLevel", "Pitch: ENV DEPTH", 0.5f, ParameterStorage::program },
        { 16, "kPitchLfo1Level", "Pitch: LFO DEPTH", 0.5f, ParameterStorage::program },
        { 17, "kLpfCutoffPitchLevel", "LPF: TUNE", 1.0f, ParameterStorage::program },
        { 18, "kLpfCutoffEnvLevel", "LPF: ENV", 0.5f, ParameterStorage::program },
        { 19, "kLpfCutoffLfoLevel", "LPF: LFO", 0.5f, ParameterStorage::program },
        { 20, "kLpfResonance", "LPF: RES", 0.0f, ParameterStorage::program },
        { 21, "kLpfCutoffSpread", "LPF: SPREAD", 0.0f, ParameterStorage::program },
        { 22, "kHpfCutoffPitchLevel", "HPF: TUNE", 0.0f, ParameterStorage::program },
        { 23, "kHpfCutoffEnvLevel", "HPF: ENV", 0.5f, ParameterStorage::program },
        { 24, "kHpfCutoffLfoLevel", "HPF: LFO", 0.5f, ParameterStorage::program },
        { 25, "kHpfResonance", "HPF: RES", 0.0f, ParameterStorage::program },
        { 26, "kSpreadLfoRate", "Spread: RATE", 0.5f, ParameterStorage::program },
        { 27, "kSpread", "Spread: SPREAD", 0.0f, ParameterStorage::program },
        { 28, "kLfo1SyncMode", "LFO: SYNC ENABLE", 1.0f, ParameterStorage::program },
        { 29, "kLfo1RetrigMode", "LFO: TRIG", 0.0f, ParameterStorage::program },
        { 30, "kLfo1Rate", "LFO: RATE", 0.5f, ParameterStorage::program },
        { 31, "kLfo1DelayTime", "LFO: DELAY", 0.0f, ParameterStorage::program },
        { 32, "kLfo1EnvTime", "LFO: FADE", 0.0f, ParameterStorage::program },
        { 33, "kLfo1EnvHold", "LFO: HOLD", 1.0f, ParameterStorage::program },
        { 34, "kLfo1SyncRate", "LFO: RATE (synced)", 0.125f, ParameterStorage::program },
        { 35, "kLfo1SyncDelayTime", "LFO: DELAY (synced)", 0.0f, ParameterStorage::program },
        { 36, "kLfo1SyncEnvTime", "LFO: FADE (synced)", 0.0f, ParameterStorage::program },
        { 37, "kLfo1SyncEnvHold", "LFO: HOLD (synced)", 1.0f, ParameterStorage::program },
        { 38, "kVibraSyncMode", "Vibra: SYNC ENABLE", 0.0f, ParameterStorage::program },
        { 39, "kVibraRetrigMode", "Vibra: TRIG", 0.0f, ParameterStorage::program },
        { 40, "kVibraTune", "Vibra: DEPTH", 0.5f, ParameterStorage::program },
        { 41, "kVibraRate", "Vibra: RATE", 0.66f, ParameterStorage::program },
        { 42, "kVibraDelayTime", "Vibra: DELAY", 0.0f, ParameterStorage::program },
        { 43, "kVibraEnvTime", "Vibra: FADE", 0.0f, ParameterStorage::program },
        { 44, "kVibraEnvHold", "Vibra: HOLD", 1.0f, ParameterStorage::program },
        { 45, "kVibraSyncRate", "Vibra: RATE (synced)", 0.625f, ParameterStorage::program },
        { 46, "kVibraSyncDelayTime", "Vibra: DELAY (synced)", 0.0f, ParameterStorage::program },
        { 47, "kVibraSyncEnvTime", "Vibra: FADE (synced)", 0.0f, ParameterStorage::program },
        { 48, "kVibraSyncEnvHold", "Vibra: HOLD (synced)", 1.0f, ParameterStorage::program },
        { 49, "kBleepSyncMode", "Trill: SYNC ENABLE", 1.0f, ParameterStorage::program },
        { 50, "kBleepRetrigMode", "Trill: TRIG", 1.0f, ParameterStorage::program },
        { 51, "kBleepTune", "Trill: DEPTH", 0.5f, ParameterStorage::program },
        { 52, "kBleepRate", "Trill: RATE", 0.5f, ParameterStorage::program },
        { 53, "kBleepDelayTime", "Trill: DELAY", 0.0f, ParameterStorage::program },
        { 54, "kBleepEnvTime", "Trill: FADE", 0.0f, ParameterStorage::program },
        { 55, "kBleepEnvHold", "Trill: HOLD", 1.0f, ParameterStorage::program },
        { 56, "kBleepSyncRate", "Trill: RATE (synced)", 0.625f, ParameterStorage::program },
        { 57, "kBleepSyncDelayTime", "Trill: DELAY (synced)", 0.0f, ParameterStorage::program },
        { 58, "kBleepSyncEnvTime", "Trill: FADE (synced)", 0.0f, ParameterStorage::program },
        { 59, "kBleepSyncEnvHold", "Trill: HOLD (synced)", 1.0f, ParameterStorage::program },
        { 60, "kAmp", "Master: TRIM", 0.5f, ParameterStorage::program },
        { 61, "kAmpVeloSens", "Master: VELOCITY", 0.333333f, ParameterStorage::program },
        { 62, "kAmpLfoLevel", "Amp: LFO", 0.0f, ParameterStorage::program },
        { 63, "kAmpEnvSyncMode", "Amp: SYNC ENABLE", 0.0f, ParameterStorage::program },
        { 64, "kAmpEnvAttack", "Amp: ATK", 0.05f, ParameterStorage::program },
        { 65, "kAmpEnvHold", "Amp: HLD", 0.0f, ParameterStorage::program },
        { 66, "kAmpEnvDecay", "Amp: DCY", 0.2152f, ParameterStorage::program },
        { 67, "kAmpEnvSustain", "Amp: SUS", 1.0f, ParameterStorage::program },
        { 68, "kAmpEnvRelease", "Amp: REL", 0.1f, ParameterStorage::program },
        { 69, "kAmpEnvSyncAttack", "Amp: ATK (synced)", 0.0f, ParameterStorage::program },
        { 70, "kAmpEnvSyncHold", "Amp: HLD (synced)", 0.0f, ParameterStorage::program },
        { 71, "kAmpEnvSyncDecay", "Amp: DCY (synced)", 0.0625f, ParameterStorage::program },
        { 72, "kAmpEnvSyncRelease", "Amp: REL (synced)", 0.0625f, ParameterStorage::program },
        { 73, "kDrive", "Drive: AMOUNT", 0.0f, ParameterStorage::program },
        { 74, "kLpfEnvSyncMode", "LPF: SYNC ENABLE", 1.0f, ParameterStorage::program },
        { 75, "kLpfEnvAttack", "LPF: ATK", 0.05f, ParameterStorage::program },
        { 76, "kLpfEnvHold", "LPF: HLD", 0.0f, ParameterStorage::program },
        { 77, "kLpfEnvDecay", "LPF: DCY", 0.2152f, ParameterStorage::program },
        { 78, "kLpfEnvSustain", "LPF: SUS", 1.0f, ParameterStorage::program },
        { 79, "kLpfEnvRelease", "LPF: REL", 0.1f, ParameterStorage::program },
        { 80, "kLpfEnvSyncAttack", "LPF: ATK (synced)", 0.0f, ParameterStorage::program },
        { 81, "kLpfEnvSyncHold", "LPF: HLD (synced)", 0.0f, ParameterStorage::program },
        { 82, "kLpfEnvSyncDecay", "LPF: DCY (synced)", 0.0625f, ParameterStorage::program },
        { 83, "kLpfEnvSyncRelease", "LPF: REL (synced)", 0.0625f, ParameterStorage::program },
        { 84, "kHpfEnvSyncMode", "HPF: SYNC ENABLE", 1.0f, ParameterStorage::program },
        { 85, "kHpfEnvAttack", "HPF: ATK", 0.05f, ParameterStorage::program },
        { 86, "kHpfEnvHold", "HPF: HLD", 0.0f, ParameterStorage::program },
        { 87, "kHpfEnvDecay", "HPF: DCY", 0.2152f, ParameterStorage::program },
        { 88, "kHpfEnvSustain", "HPF: SUS", 1.0f, ParameterStorage::program },
        { 89, "kHpfEnvRelease", "HPF: REL", 0.1f, ParameterStorage::program },
        { 90, "kHpfEnvSyncAttack", "HPF: ATK (synced)", 0.0f, ParameterStorage::program },
        { 91, "kHpfEnvSyncHold", "HPF: HLD (synced)", 0.0f, ParameterStorage::program },
        { 92, "kHpfEnvSyncDecay", "HPF: DCY (synced)", 0.0625f, ParameterStorage::program },
        { 93, "kHpfEnvSyncRelease", "HPF : REL (synced)", 0.0625f, ParameterStorage::program },
        { 94, "kPhaserEnable", "Phaser: ENABLE", 0.0f, ParameterStorage::program },
        { 95, "kPhaserDepth", "Phaser: DEPTH", 0.0f, ParameterStorage::program },
        { 96, "kPhaserRate", "Phaser: RATE", 0.5f, ParameterStorage::program },
        { 97, "kPhaserRangeMin", "Phaser: RANGE MIN", 0.5f, ParameterStorage::program },
        { 98, "kPhaserRangeMax", "Phaser: RANGE MAX", 0.75f, ParameterStorage::program },
        { 99, "kPhaserFeedback", "Phaser: FB", 0.0f, ParameterStorage::program },
        { 100, "kDelayEnable", "Delay: ENABLE", 0.0f, ParameterStorage::program },
        { 101, "kDelaySyncMode", "Delay: SYNC ENABLE", 1.0f, ParameterStorage::program },
        { 102, "kDelayLengthL", "Delay: L", 0.125f, ParameterStorage::program },
        { 103, "kDelayLengthR", "Delay: R", 0.1876f, ParameterStorage::program },
        { 104, "kDelaySyncLengthL", "Delay: L (synced)", 0.325f, ParameterStorage::program },
        { 105, "kDelaySyncLengthR", "Delay: R (synced)", 0.275f, ParameterStorage::program },
        { 106, "kHpfDelayMix", "HPF Delay: SEND", 0.0f, ParameterStorage::program },
        { 107, "kHpfDelayFeedback", "HPF Delay: FB", 0.0f, ParameterStorage::program },
        { 108, "kHpfDelayCutoff", "HPF Delay: TUNE", 0.0f, ParameterStorage::program },
        { 109, "kBpfDelayMix", "BPF Delay: SEND", 0.0f, ParameterStorage::program },
        { 110, "kBpfDelayFeedback", "BPF Delay: FB", 0.0f, ParameterStorage::program },
        { 111, "kBpfDelayCutoff", "BPF Delay: TUNE", 0.0f, ParameterStorage::program },
        { 112, "kEqEnable", "Eq: ENABLE", 0.0f, ParameterStorage::program },
        { 113, "kEq1Type", "Eq 1: TYPE", 0.9f, ParameterStorage::program },
        { 114, "kEq1Frq", "Eq 1: FRQ", 0.0f, ParameterStorage::program },
        { 115, "kEq1Q", "Eq 1: Q", 0.0f, ParameterStorage::program },
        { 116, "kEq1Gain", "Eq 1: GAIN", 0.5f, ParameterStorage::program },
        { 117, "kEq2Type", "Eq 2: TYPE", 1.0f, ParameterStorage::program },
        { 118, "kEq2Frq", "Eq 2: FRQ", 1.0f, ParameterStorage::program },
        { 119, "kEq2Q", "Eq 2: Q", 0.0f, ParameterStorage::program },
        { 120, "kEq2Gain", "Eq 2: GAIN", 0.5f, ParameterStorage::program },
        { 121, "kMasterLevel", "Master: GAIN", 0.5f, ParameterStorage::instance },
    };

    // Ends the test on a mismatch, before the loops. The list holds the 122 real parameters and
    // leaves out the placeholders, and with a different count the comparisons by index would not
    // cover the table.
    ASSERT_EQ ((int) std::size (rows), kNumParameters);

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("index " + std::to_string (row.index));
        // The pointer difference gives the row's position, which works because row is a reference
        // into the array and not a copy. Stopping on a mismatch keeps a wrong index from being
        // used to read the tables below.
        ASSERT_EQ (row.index, (int) (&row - rows));
        EXPECT_STREQ (VelmoraParameterIdentifierString[row.index], row.identifier);
        EXPECT_STREQ (VelmoraParameterHostName[row.index], row.hostName);
        EXPECT_STREQ (getParameterHostName (row.index), row.hostName);
        // Floats are compared exactly, with no tolerance, so an init value such as 0.2152 must
        // match to the last bit.
        EXPECT_EQ (VelmoraParameterInitValue[row.index], row.init);
        EXPECT_EQ (getControlDefault (row.index), row.init);
        EXPECT_EQ (getParameterStorage (row.index), row.storage);
    }

    // The host's eight placeholders after them.
    for (int index = kNumParameters; index < kNumHostParameters; ++index)
    {
        // Indices 122 to 129 have a name in the array as well as from the lookup, while their zero
        // default and missing storage are asked for through the functions.
        SCOPED_TRACE ("index " + std::to_string (index));
        EXPECT_STREQ (VelmoraParameterHostName[index], "Unused");
        EXPECT_STREQ (getParameterHostName (index), "Unused");
        EXPECT_EQ (getControlDefault (index), 0.0f);
        EXPECT_EQ (getParameterStorage (index), ParameterStorage::none);
    }

    // A fixed total of 122 + 8 is needed here, because the loop above would simply follow along if
    // the count changed.
    EXPECT_EQ (kNumHostParameters, 130);
}

TEST (ParameterTable, HostNamesKeepTheirExactTexts)
{
    struct Case
    {
        int index;
        const char* hostName;
    };

    // Some of these texts differ from what the identifiers suggest: index 49 says Trill where the
    // identifier says Bleep, and index 2 says DETUNE for kOscMod. Index 93 has a blank before its
    // colon. They must stay exactly so.
    const Case cases[] = { { 0, "Osc: TRIG" },
                           { 2, "Osc: DETUNE" },
                           { 20, "LPF: RES" },
                           { 49, "Trill: SYNC ENABLE" },
                           { 60, "Master: TRIM" },
                           { 61, "Master: VELOCITY" },
                           { 93, "HPF : REL (synced)" },
                           { 121, "Master: GAIN" } };

    for (const auto& c : cases)
    {
        EXPECT_STREQ (VelmoraParameterHostName[c.index], c.hostName) << "index " << c.index;
        EXPECT_STREQ (getParameterHostName (c.index), c.hostName) << "index " << c.index;
    }

    for (int index = kNumParameters; index < kNumHostParameters; ++index)
        EXPECT_STREQ (VelmoraParameterHostName[index], "Unused") << "index " << index;

    // The lookup answers with the placeholder name instead of reading outside the array: -1 lies
    // below it, 130 is the first index after it, and 100000 is far off. The cast gives the list a
    // single element type, which its deduction needs.
    for (int index : { -1, int (kNumHostParameters), 100000 })
        EXPECT_STREQ (getParameterHostName (index), "Unused") << "index " << index;
}

TEST (ParameterTable, EveryHostNameButOneReadsSectionColonBlankLabel)
{
    for (int index = 0; index < kNumParameters; ++index)
    {
        const std::string name = VelmoraParameterHostName[index];
        const auto colon = name.find (':');

        // Ends the test when there is no colon, because the later lines compute positions from it.
        ASSERT_NE (colon, std::string::npos) << name;
        EXPECT_EQ (name.find (':', colon + 1), std::string::npos) << name;
        // substr may start exactly at the end, so a name that ends with its colon gives an empty
        // text and fails the comparison instead of throwing.
        EXPECT_EQ (name.substr (colon + 1, 1), " ") << name;

        // Index 93, "HPF : REL (synced)", is the one name with a blank before its colon. It is
        // spared this check alone; the checks above still cover it.
        if (index != kHpfEnvSyncRelease)
        {
            EXPECT_NE (name[colon - 1], ' ') << name;
        }
    }
}

TEST (ParameterTable, ControlDefaultsAreTheInitColumnThenZero)
{
    struct Case
    {
        int hostIndex;
        float expected;
    };

    // The first ten are real parameters with varied init values, fractions such as 0.66 and 0.1876
    // among them. Then come the first and last placeholder, 122 and 129, and the nearest index on
    // either side of the host range, -1 and 130. These last four have no init value and give 0.
    const Case cases[] = { { kOscRetrigMode, 0.0f },
                           { kOscMultiLevel, 1.0f },
                           { kLfo1SyncRate, 0.125f },
                           { kVibraRate, 0.66f },
                           { kAmpVeloSens, 0.333333f },
                           { kAmpEnvDecay, 0.2152f },
                           { kDelayLengthR, 0.1876f },
                           { kEq1Type, 0.9f },
                           { kEq2Gain, 0.5f },
                           { kMasterLevel, 0.5f },
                           { 122, 0.0f },
                           { 129, 0.0f },
                           { -1, 0.0f },
                           { kNumHostParameters, 0.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (getControlDefault (c.hostIndex), c.expected) << "host index " << c.hostIndex;
}

TEST (ParameterTable, OnlyMasterLevelIsStoredPerInstance)
{
    struct Case
    {
        int hostIndex;
        ParameterStorage expected;
    };

    // The storage kind changes at neighbouring indices: 120 is still kept with the program, 121
    // per instance, and 122 is a placeholder that is not stored. An index below zero is answered
    // like a placeholder.
    const Case cases[] = { { 0, ParameterStorage::program },
                           { kEq2Gain, ParameterStorage::program },
                           { kMasterLevel, ParameterStorage::instance },
                           { 122, ParameterStorage::none },
                           { 129, ParameterStorage::none },
                           { -1, ParameterStorage::none } };

    for (const auto& c : cases)
        EXPECT_EQ (getParameterStorage (c.hostIndex), c.expected) << "host index " << c.hostIndex;
}

TEST (ParameterTable, SectionsCoverEveryIndexInOrder)
{
    // The index at which the next section has to start. It begins at 0 so that the first section
    // cannot leave out any parameters.
    int next = 0;

    for (const auto& section : VelmoraParameterSections)
    {
        // A larger first index would leave a gap and a smaller one an overlap; either breaks the
        // equality.
        EXPECT_EQ (section.firstIndex, next) << section.name;
        EXPECT_LE (section.firstIndex, section.lastIndex) << section.name;
        // lastIndex belongs to the section, hence the one added: a section ending at 10 makes the
        // next start at 11.
        next = section.lastIndex + 1;
    }

    // Without this check the list could stop early and still pass the loop. The last section has
    // to end at 121, the last real parameter.
    EXPECT_EQ (next, kNumParameters);

    struct Case
    {
        int index;
        const char* section;
    };

    // Section names are not simply the text before the colon: index 93 is shown as HPF but belongs
    // to HPF Envelope. Index 121 is shown as Master but lies in Master Gain, apart from the Master
    // section of index 60.
    const Case cases[] = { { kOscTrim, "Osc" }, { kBleepSyncMode, "Trill" }, { kAmp, "Master" }, { kDrive, "Drive" }, { kHpfEnvSyncRelease, "HPF Envelope" }, { kMasterLevel, "Master Gain" } };

    for (const auto& c : cases)
    {
        const int section = getParameterSection (c.index);
        // A result of -1 means no section and must not be used to index the array on the next
        // line.
        ASSERT_GE (section, 0) << "index " << c.index;
        EXPECT_STREQ (VelmoraParameterSections[section].name, c.section) << "index " << c.index;
    }

    // These are the nearest indices outside the real parameters; the first placeholder, 122,
    // already belongs to no section.
    EXPECT_EQ (getParameterSection (-1), -1);
    EXPECT_EQ (getParameterSection (kNumParameters), -1);
}

TEST (ParameterTable, SyncedTwinsMatchTheirFreeSettingsByName)
{
    for (const auto& group : VelmoraTempoSyncGroups)
    {
        // The ending includes the colon and blank, so the label must be exactly SYNC ENABLE and
        // not merely end with it.
        EXPECT_TRUE (endsWith (VelmoraParameterHostName[group.syncSwitch], ": SYNC ENABLE")) << group.name;
        // A group without pairs would go through the loop below untested, so it stops the test
        // here.
        ASSERT_GT (group.numPairs, 0) << group.name;
        ASSERT_LE (group.numPairs, kMaxTempoSyncPairs) << group.name;

        for (int pair = 0; pair < group.numPairs; ++pair)
        {
            // Labels are compared without their section part, since that can differ in spacing:
            // index 89 reads "HPF: REL" and index 93 "HPF : REL (synced)", yet both labels begin
            // with " REL".
            const std::string freeLabel = labelAfterColon (VelmoraParameterHostName[group.freeIndex[pair]]);
            const std::string syncedLabel = labelAfterColon (VelmoraParameterHostName[group.syncedIndex[pair]]);

            // For the LFO rate, index 30 gives " RATE" and index 34 gives " RATE (synced)", which
            // is the first label with the suffix added.
            EXPECT_EQ (syncedLabel, freeLabel + " (synced)") << group.name << " pair " << pair;
            // The section part left out of the labels is covered here: both settings must lie in
            // the same section as their switch, found by index and not by name.
            EXPECT_EQ (getParameterSection (group.freeIndex[pair]), getParameterSection (group.syncSwitch)) << group.name;
            EXPECT_EQ (getParameterSection (group.syncedIndex[pair]), getParameterSection (group.syncSwitch)) << group.name;
        }
    }
}

TEST (ParameterTable, SyncGroupsListTheirSettingsInIndexOrder)
{
    const auto& amp = VelmoraTempoSyncGroups[3];
    EXPECT_EQ (amp.syncSwitch, 63);
    EXPECT_EQ (amp.numPairs, 4);

    const int ampFree[] = { 64, 65, 66, 68 }; // the sustain, 67, has no twin
    // The distance between twins is not constant: 64 goes with 69, five further on, but 68 goes
    // with 72, four further on, because 67 is left out. The pairs therefore have to be listed and
    // cannot be computed with one offset.
    const int ampSynced[] = { 69, 70, 71, 72 };

    for (int pair = 0; pair < 4; ++pair)
    {
        EXPECT_EQ (amp.freeIndex[pair], ampFree[pair]);
        EXPECT_EQ (amp.syncedIndex[pair], ampSynced[pair]);
    }

    // The switches of the seven groups in ascending order: LFO, vibra, trill, amp, LPF, HPF and
    // delay. The loop reads one entry for each group, so a new group needs an entry here too.
    const int switches[] = { 28, 38, 49, 63, 74, 84, 101 };

    for (int group = 0; group < kNumTempoSyncGroups; ++group)
        EXPECT_EQ (VelmoraTempoSyncGroups[group].syncSwitch, switches[group]) << "group " << group;

    // The delay has two pairs, left and right: 102 goes with 104 and 103 with 105. The count is
    // asserted first, so that unused entries are not taken for pairs.
    const auto& delay = VelmoraTempoSyncGroups[6];
    ASSERT_EQ (delay.numPairs, 2);
    EXPECT_EQ (delay.freeIndex[0], 102);
    EXPECT_EQ (delay.freeIndex[1], 103);
    EXPECT_EQ (delay.syncedIndex[0], 104);
    EXPECT_EQ (delay.syncedIndex[1], 105);
}
