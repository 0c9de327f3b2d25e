#pragma once

#include "engine/parameters/VelmoraParameterIndex.h"

namespace Halvorn
{
/** Identifier of each parameter index, kOscRetrigMode to kMasterLevel; it tags the
    parameter objects and is what the preset provider hands out as parameter name. */
extern const char* const VelmoraParameterIdentifierString[kNumParameters];

/** Display name the host shows for each of its parameters; the placeholders
    122..129 all point to the one "Unused" text. */
extern const char* const VelmoraParameterHostName[kNumHostParameters];

/** Value of each parameter in the default preset "Init"; for kMasterLevel the
    instance default. These are the values a new program starts from. */
extern const float VelmoraParameterInitValue[kNumParameters];

/** Where a host parameter's value is kept. */
enum class ParameterStorage
{
    program,  /**< Stored in every program and loaded with it. */
    instance, /**< Stored once per plug-in instance; program changes leave it alone. */
    none      /**< A placeholder: reads 0 and ignores writes. */
};

/** Storage of a host parameter index; anything outside 0..121 is a placeholder. */
ParameterStorage getParameterStorage (int hostIndex) noexcept;

/** Reset value of the control of a host parameter index: the Init value for
    0..121 and 0 for the placeholders (and for any index outside the host range). */
float getControlDefault (int hostIndex) noexcept;

/** Display name of a host parameter index; "Unused" for the placeholders and for
    any index outside the host range. */
const char* getParameterHostName (int hostIndex) noexcept;

//==============================================================================
/** A run of neighbouring parameter indices that belong to one part of the voice. */
struct ParameterSection
{
    const char* name; /**< Short section name, as the host names begin where they share it. */
    int firstIndex;   /**< First parameter index of the section. */
    int lastIndex;    /**< Last parameter index of the section, inclusive. */
};

/** Number of entries of VelmoraParameterSections. */
constexpr int kNumParameterSections = 17;

/** The sections in index order; together they cover 0..121 without gaps. */
extern const ParameterSection VelmoraParameterSections[kNumParameterSections];

/** Position in VelmoraParameterSections of the section holding a parameter index,
    or -1 outside 0..121. */
int getParameterSection (int index) noexcept;

//==============================================================================
/** Most free settings one tempo-sync switch chooses between. */
constexpr int kMaxTempoSyncPairs = 4;

/** A sync switch and the free settings it replaces by their tempo-synced twins. */
struct TempoSyncGroup
{
    const char* name;                    /**< Which modulator, envelope or delay the switch belongs to. */
    int syncSwitch;                      /**< Index of the "SYNC ENABLE" switch. */
    int numPairs;                        /**< Number of free settings with a synced twin. */
    int freeIndex[kMaxTempoSyncPairs];   /**< Free settings, in index order. */
    int syncedIndex[kMaxTempoSyncPairs]; /**< Their "(synced)" twins, in the same order. */
};

/** Number of entries of VelmoraTempoSyncGroups. */
constexpr int kNumTempoSyncGroups = 7;

/** The seven groups with a tempo-sync switch, in index order of their switches. */
extern const TempoSyncGroup VelmoraTempoSyncGroups[kNumTempoSyncGroups];

} // namespace Halvorn
