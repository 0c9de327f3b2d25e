#pragma once

#include "core/state/PluginState.h"
#include "editor/services/ProcessorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** The list of every program that a click on the header's program name opens, sorted by
    name as the program browser sorts, the current program ticked. */
namespace ProgramMenu
{
/** The id of program i is firstProgramId + i. */
constexpr int firstProgramId = 500;

/** The menu of every program of state (the editor's copy), whatever category the browser shows. */
juce::PopupMenu build (const PluginState& state);

/** Selects the chosen program unless it is already current; 0 (dismissed) and ids that
    name no program of state do nothing. */
void act (int id, const PluginState& state, ProcessorServices& processor);
}

}
