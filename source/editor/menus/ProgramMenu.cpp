/*
 * Lists programs by name while each menu id still carries the program's index in the bank, so
 * sorting never changes what an id selects. act turns the id back into that index and checks it
 * against the state as it is then.
 */
#include "editor/menus/ProgramMenu.h"

#include "browser/programs/NameIndexPair.h"

#include <algorithm>
#include <vector>

namespace Halvorn
{
namespace ProgramMenu
{
juce::PopupMenu build (const PluginState& state)
{
    std::vector<NameIndexPair> programs;

    for (int i = 0; i < state.getNumPrograms(); ++i)
        programs.push_back ({ state.getProgramMetadata (i, "name"), i });

    std::sort (programs.begin(), programs.end());

    const int current = state.getCurrentProgramIndex();
    juce::PopupMenu menu;

    // The id comes from the stored index, not the sorted row: program 3 has id 503 wherever its
    // name lands.
    for (const auto& program : programs)
        menu.addItem (firstProgramId + program.index, program.name, true, program.index == current);

    return menu;
}

void act (int id, const PluginState& state, ProcessorServices& processor)
{
    const int program = id - firstProgramId;

    // The bank may have changed while the menu was open.
    if (id <= 0 || program < 0 || program >= state.getNumPrograms())
        return;

    if (program != state.getCurrentProgramIndex())
        processor.setTargetProgram (program);
}
}

}
