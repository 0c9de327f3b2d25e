/*
 * Builds the text tables of the factory presets by expanding one row list with a different
 * definition of VELMORA_FACTORY_PRESET each time, so one row number picks the name, category,
 * author, address and hint of the same preset. Compile-time checks on the row numbers make sure
 * that row n of the list lands at position n. Each table closes with a null entry after the last
 * preset.
 */
#include "core/presets/VelmoraPresetProvider.h"

namespace Halvorn
{
namespace
{
// The rows of FactoryPresetRows.inc, reduced to their row numbers, so that the
// compiler can check that every row sits at its place.
constexpr int ROW_NUMBERS[] = {
#define VELMORA_FACTORY_PRESET(row, name, category, author, url, info) row,
#include "core/presets/FactoryPresetRows.inc"
#undef VELMORA_FACTORY_PRESET
};

// Rows numbered 0, 2, 1 fail at position 1, so a row cannot be moved without being renumbered.
constexpr bool rowsAreInBankOrder()
{
    for (int row = 0; row < VelmoraPresetProvider::kNumPresetRows; ++row)
        if (ROW_NUMBERS[row] != row)
            return false;

    return true;
}

static_assert (sizeof (ROW_NUMBERS) / sizeof (ROW_NUMBERS[0]) == VelmoraPresetProvider::kNumPresetRows,
               "one text row per preset row");
static_assert (rowsAreInBankOrder(), "the text rows must be in bank order");
} // namespace

// The rows fill entries 0 to 254 and nullptr takes entry 255, which makes up the 256 of
// kNumTextRows.
const char* const VelmoraPresetProvider::factoryPresetName[kNumTextRows] = {
#define VELMORA_FACTORY_PRESET(row, name, category, author, url, info) name,
#include "core/presets/FactoryPresetRows.inc"
#undef VELMORA_FACTORY_PRESET
    nullptr
};

const char* const VelmoraPresetProvider::factoryPresetCategory[kNumTextRows] = {
#define VELMORA_FACTORY_PRESET(row, name, category, author, url, info) category,
#include "core/presets/FactoryPresetRows.inc"
#undef VELMORA_FACTORY_PRESET
    nullptr
};

const char* const VelmoraPresetProvider::factoryPresetAuthor[kNumTextRows] = {
#define VELMORA_FACTORY_PRESET(row, name, category, author, url, info) author,
#include "core/presets/FactoryPresetRows.inc"
#undef VELMORA_FACTORY_PRESET
    nullptr
};

const char* const VelmoraPresetProvider::factoryPresetUrl[kNumTextRows] = {
#define VELMORA_FACTORY_PRESET(row, name, category, author, url, info) url,
#include "core/presets/FactoryPresetRows.inc"
#undef VELMORA_FACTORY_PRESET
    nullptr
};

const char* const VelmoraPresetProvider::factoryPresetInfo[kNumTextRows] = {
#define VELMORA_FACTORY_PRESET(row, name, category, author, url, info) info,
#include "core/presets/FactoryPresetRows.inc"
#undef VELMORA_FACTORY_PRESET
    nullptr
};

} // namespace Halvorn
