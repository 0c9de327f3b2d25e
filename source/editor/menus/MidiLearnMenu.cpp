/*
 * Packs a choice into one menu id and unpacks it again, so nothing has to be remembered between
 * showing the menu and acting on the result. build lays out the assigned sources first and the
 * learn items last. act takes the learn ids before it decodes anything else, then splits the
 * remaining ids into a source and an action. Both must agree on the id scheme and on the order of
 * the learn table.
 */
#include "editor/menus/MidiLearnMenu.h"

namespace Halvorn
{
namespace MidiLearnMenu
{
namespace
{
struct LearnItem
{
    const char* text;
    float min, max;
};

// In id order. A learnt source sets min + (max - min) * position, so the lower half runs
// from the middle down to zero.
const LearnItem learnItems[] = {
    { "MIDI learn whole range", 0.0f, 1.0f },
    { "MIDI learn lower half", 0.5f, 0.0f },
    { "MIDI learn upper half", 0.5f, 1.0f },
};

constexpr int modWheelController = 1;

// Source 0 starts at 7, clear of the learn ids 1 to 3. Source 7 starts at 56, so its minimum item
// is 57.
int baseIdOf (int source)
{
    return idsPerSource * source + idsPerSource;
}
}

juce::String getSourceTitle (int source)
{
    switch (source)
    {
        case modWheelController:
            return "Mod wheel";
        case MidiControl::kPitchWheelSource:
            return "Pitch bend";
        case MidiControl::kPolyAftertouchSource:
            return "Aftertouch";
        case MidiControl::kChannelPressureSource:
            return "Channel pressure";
        default:
            return "CC " + juce::String (source);
    }
}

std::vector<int> getAssignedSources (const MidiControl& map, int parameter)
{
    return map.getSourcesOf (parameter);
}

juce::PopupMenu build (const MidiControl& mirror, int tag)
{
    juce::PopupMenu menu;

    if (tag < 0 || tag > lastParameterWithMenu)
        return menu;

    const auto sources = getAssignedSources (mirror, tag);

    for (const int source : sources)
    {
        const int baseId = baseIdOf (source);
        juce::PopupMenu sourceMenu;
        // The texts are the ones users have always seen, spelling included.
        sourceMenu.addItem (baseId + setMinimum, "Set current value as mininimum");
        sourceMenu.addItem (baseId + setMaximum, "Set current value as maximum");
        sourceMenu.addItem (baseId + forgetSource, "Forget controller");
        menu.addSubMenu (getSourceTitle (source), sourceMenu);
    }

    if (! sources.empty())
        menu.addSeparator();

    // The id follows the table position, so the rows must stay in the order of ItemId.
    for (int i = 0; i < (int) std::size (learnItems); ++i)
        menu.addItem (learnWholeRange + i, learnItems[i].text);

    return menu;
}

void act (int id, int tag, float currentValue, MidiLearnTarget& processor)
{
    if (tag < 0 || tag > lastParameterWithMenu || id <= 0)
        return;

    if (id <= learnUpperHalf)
    {
        // Ids below 1 were turned away above, so the index stays within the table: id 2 reads row
        // 1, the lower half.
        const auto& item = learnItems[id - learnWholeRange];
        processor.learnMidiControl (tag, item.min, item.max);
        return;
    }

    // Integer division drops the action offset: 58 / 7 is 8, less 1 gives source 7.
    const int source = id / idsPerSource - 1;

    if (! MidiControl::isValidSource (source))
        return;

    // This is the remainder of id by 7: 58 - 56 = 2, setMaximum. Remainders 3 to 6 reach the
    // default and change nothing.
    switch (id - idsPerSource * (id / idsPerSource))
    {
        case forgetSource:
            processor.removeMidiControl (source, tag);
            break;
        case setMinimum:
            processor.updateMidiControlMin (source, tag, currentValue);
            break;
        case setMaximum:
            processor.updateMidiControlMax (source, tag, currentValue);
            break;
        default:
            break;
    }
}
}

}
