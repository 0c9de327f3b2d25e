#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Halvorn
{
/** Shows menu at the mouse without a modal loop, drawn by look with the plug-in's menu
    items and fitted to the screen it opens on (fitMenuToScreen). whenChosen gets the chosen
    id (0 when dismissed) only while owner still exists. A non-zero itemThatMustBeVisible
    names the item that a menu too tall for the screen scrolls into view. */
void showMenuAtMouse (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Component& owner, std::function<void (int)> whenChosen,
                      int itemThatMustBeVisible = 0);

/** Options for showing menu, drawn by look, at a point of the screen. A menu taller than the
    screen there spreads its items over as many columns as the screen's height asks for, as
    far as the screen's width allows; one still too tall scrolls, showing
    itemThatMustBeVisible when it is not 0. Other menus are shown at the point as they are. */
juce::PopupMenu::Options fitMenuToScreen (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Point<int> screenPosition,
                                          int itemThatMustBeVisible = 0);

}
