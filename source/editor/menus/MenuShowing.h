#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Halvorn
{
/** Shows menu at the mouse without a modal loop, drawn by look with the plug-in's menu
    items. whenChosen gets the chosen id (0 when dismissed) only while owner still exists. */
void showMenuAtMouse (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Component& owner, std::function<void (int)> whenChosen);

}
