#pragma once

#include "core/state/MidiControl.h"
#include "editor/services/ProcessorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Halvorn
{
/** The menu a popup click on a parameter control opens: one submenu per MIDI source
    assigned to the parameter (set its minimum or maximum to the control's value, or forget
    it), then three items that start MIDI learn over a whole, lower or upper range.

    Building and acting are separate, so the menu is shown asynchronously and a test can
    walk the items or act on an id without showing anything. */
namespace MidiLearnMenu
{
/** Ids of the learn items; a source n uses 7n + 7 (forget), 7n + 8 (min), 7n + 9 (max). */
enum ItemId
{
    learnWholeRange = 1,
    learnLowerHalf = 2,
    learnUpperHalf = 3
};

/** Ids per source are spaced this far apart. */
constexpr int idsPerSource = 7;

/** Offsets of a source's three actions from its base id 7n + 7. */
enum SourceAction
{
    forgetSource = 0,
    setMinimum = 1,
    setMaximum = 2
};

/** Highest parameter index that has a control, and so a menu (the master level). */
constexpr int lastParameterWithMenu = 121;

/** The submenu title of a source: "Mod wheel", "CC 7", "Pitch bend", ... */
juce::String getSourceTitle (int source);

/** The sources assigned to parameter in map, ascending, each listed once, read under one
    read lock of the map. */
std::vector<int> getAssignedSources (const MidiControl& map, int parameter);

/** Builds the menu of parameter tag from the editor's mirror of the controller map; an
    empty menu for a tag without a control. */
juce::PopupMenu build (const MidiControl& mirror, int tag);

/** Acts on a chosen id for parameter tag, whose control shows currentValue: starts learn
    or sends the change to the processor's controller map. 0 (dismissed) and ids that
    carry no item do nothing. */
void act (int id, int tag, float currentValue, MidiLearnTarget& processor);
}

}
