#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** A menu item drawn by the plug-in's look with itself as the component being painted, so
    that the look can fade it by its place in the editor. Everything it shows (text, tick,
    enabled state, submenu, shortcut, icon, colour) is read from the menu item that holds it. */
class VelmoraMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    /** standardItemHeight is the menu's standard item height (0 for the look's own). */
    explicit VelmoraMenuItem (int standardItemHeight = 0);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;

private:
    int standardItemHeight;
};

/** A copy of menu in which every plain item, in submenus too, is drawn by a VelmoraMenuItem;
    separators, section headers and items with their own components stay as they are. Ids,
    actions and submenus are kept, so the copy answers exactly as the original. */
juce::PopupMenu withVelmoraMenuItems (const juce::PopupMenu& menu, int standardItemHeight = 0);

} // namespace Halvorn
