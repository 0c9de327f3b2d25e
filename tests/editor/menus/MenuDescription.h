#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace EditorTest
{
/** A menu as lines: "id text" for an item (" (disabled)", " (ticked)" when so), "---" for a
    separator, "[title]" for a submenu followed by its entries indented. */
inline void describeMenu (const juce::PopupMenu& menu, std::vector<juce::String>& lines, const juce::String& indent = {})
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.push_back (indent + "---");
        else if (item.subMenu != nullptr)
        {
            lines.push_back (indent + "[" + item.text + "]" + (item.isEnabled ? "" : " (disabled)"));
            describeMenu (*item.subMenu, lines, indent + "  ");
        }
        else
            lines.push_back (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : ""));
    }
}

inline std::vector<juce::String> describeMenu (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    describeMenu (menu, lines);
    return lines;
}
}
