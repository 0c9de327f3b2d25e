#include "core/parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halvorn;

namespace
{
std::string labelAfterColon (const std::string& hostName)
{
    return hostName.substr (hostName.find (':') + 1);
}

bool endsWith (const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
}
} // namespace

TEST (ParameterTable, IdentifiersFollowTheIndexSpace)
{
    struct Case
    {
        int index;
        const char* identifier;
    };

    const Case cases[] = { { 0, "kOscRetrigMode" }, { 49, "kBleepSyncMode" }, { 120, "kEq2Gain" }, { 121, "kMasterLevel" } };

    for (const auto& c : cases)
        EXPECT_STREQ (VelmoraParameterIdentifierString[c.index], c.identifier) << "index " << c.index;
}

TEST (ParameterTable, HostNamesKeepTheirExactTexts)
{
    struct Case
    {
        int index;
        const char* hostName;
    };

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

    for (int index : { -1, int (kNumHostParameters), 100000 })
        EXPECT_STREQ (getParameterHostName (index), "Unused") << "index " << index;
}

TEST (ParameterTable, EveryHostNameButOneReadsSectionColonBlankLabel)
{
    for (int index = 0; index < kNumParameters; ++index)
    {
        const std::string name = VelmoraParameterHostName[index];
        const auto colon = name.find (':');

        ASSERT_NE (colon, std::string::npos) << name;
        EXPECT_EQ (name.find (':', colon + 1), std::string::npos) << name;
        EXPECT_EQ (name.substr (colon + 1, 1), " ") << name;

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

    for (int index = 0; index < kNumParameters; ++index)
        EXPECT_EQ (getControlDefault (index), VelmoraParameterInitValue[index]) << "index " << index;
}

TEST (ParameterTable, OnlyMasterLevelIsStoredPerInstance)
{
    struct Case
    {
        int hostIndex;
        ParameterStorage expected;
    };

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
    int next = 0;

    for (const auto& section : VelmoraParameterSections)
    {
        EXPECT_EQ (section.firstIndex, next) << section.name;
        EXPECT_LE (section.firstIndex, section.lastIndex) << section.name;
        next = section.lastIndex + 1;
    }

    EXPECT_EQ (next, kNumParameters);

    struct Case
    {
        int index;
        const char* section;
    };

    const Case cases[] = { { kOscTrim, "Osc" }, { kBleepSyncMode, "Trill" }, { kAmp, "Master" }, { kDrive, "Drive" }, { kHpfEnvSyncRelease, "HPF Envelope" }, { kMasterLevel, "Master Gain" } };

    for (const auto& c : cases)
    {
        const int section = getParameterSection (c.index);
        ASSERT_GE (section, 0) << "index " << c.index;
        EXPECT_STREQ (VelmoraParameterSections[section].name, c.section) << "index " << c.index;
    }

    EXPECT_EQ (getParameterSection (-1), -1);
    EXPECT_EQ (getParameterSection (kNumParameters), -1);
}

TEST (ParameterTable, SyncedTwinsMatchTheirFreeSettingsByName)
{
    for (const auto& group : VelmoraTempoSyncGroups)
    {
        EXPECT_TRUE (endsWith (VelmoraParameterHostName[group.syncSwitch], ": SYNC ENABLE")) << group.name;
        ASSERT_GT (group.numPairs, 0) << group.name;
        ASSERT_LE (group.numPairs, kMaxTempoSyncPairs) << group.name;

        for (int pair = 0; pair < group.numPairs; ++pair)
        {
            const std::string freeLabel = labelAfterColon (VelmoraParameterHostName[group.freeIndex[pair]]);
            const std::string syncedLabel = labelAfterColon (VelmoraParameterHostName[group.syncedIndex[pair]]);

            EXPECT_EQ (syncedLabel, freeLabel + " (synced)") << group.name << " pair " << pair;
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
    const int ampSynced[] = { 69, 70, 71, 72 };

    for (int pair = 0; pair < 4; ++pair)
    {
        EXPECT_EQ (amp.freeIndex[pair], ampFree[pair]);
        EXPECT_EQ (amp.syncedIndex[pair], ampSynced[pair]);
    }

    const int switches[] = { 28, 38, 49, 63, 74, 84, 101 };

    for (int group = 0; group < kNumTempoSyncGroups; ++group)
        EXPECT_EQ (VelmoraTempoSyncGroups[group].syncSwitch, switches[group]) << "group " << group;

    const auto& delay = VelmoraTempoSyncGroups[6];
    ASSERT_EQ (delay.numPairs, 2);
    EXPECT_EQ (delay.freeIndex[0], 102);
    EXPECT_EQ (delay.freeIndex[1], 103);
    EXPECT_EQ (delay.syncedIndex[0], 104);
    EXPECT_EQ (delay.syncedIndex[1], 105);
}
