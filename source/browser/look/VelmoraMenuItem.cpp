/*
 * Gives popup menu entries a custom component, so that the plug-in's look receives the component
 * being painted along with the item's data. withVelmoraMenuItems copies a menu, descending into
 * submenus, and attaches the components; the open menu then asks each one for its size and has it
 * paint itself. Under any other look, painting falls back to the standard call without the
 * component.
 */
#include "browser/look/VelmoraMenuItem.h"

#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
namespace
{
bool hasSubMenu (const juce::PopupMenu::Item& item)
{
    // An entry without an id counts as a submenu even if that submenu is empty; one with an id
    // needs something in it.
    return item.subMenu != nullptr && (item.itemID == 0 || item.subMenu->getNumItems() > 0);
}
} // namespace

VelmoraMenuItem::VelmoraMenuItem (int standardHeight)
    : standardItemHeight (standardHeight)
{
}

void VelmoraMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    const auto* item = getItem();
    getLookAndFeel().getIdealPopupMenuItemSize (item != nullptr ? item->text : juce::String(), false, standardItemHeight,
                                                idealWidth, idealHeight);
}

void VelmoraMenuItem::paint (juce::Graphics& g)
{
    const auto* item = getItem();

    if (item == nullptr)
        return;

    // A default-constructed colour means none was set; null lets the look choose.
    const auto* colour = item->colour != juce::Colour() ? &item->colour : nullptr;

    if (auto* look = dynamic_cast<VelmoraLookAndFeel*> (&getLookAndFeel()))
        look->drawPopupMenuItem (g, getLocalBounds(), false, item->isEnabled, isItemHighlighted(), item->isTicked,
                                 hasSubMenu (*item), item->text, item->shortcutKeyDescription, item->image.get(),
                                 colour, *this);
    else
        getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), false, item->isEnabled, isItemHighlighted(),
                                            item->isTicked, hasSubMenu (*item), item->text,
                                            item->shortcutKeyDescription, item->image.get(), colour);
}

juce::PopupMenu withVelmoraMenuItems (const juce::PopupMenu& menu, int standardItemHeight)
{
    juce::PopupMenu result;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        juce::PopupMenu::Item item (it.getItem());

        if (item.subMenu != nullptr)
            item.subMenu = std::make_unique<juce::PopupMenu> (withVelmoraMenuItems (*item.subMenu, standardItemHeight));

        // The item holds its component by reference count, so nothing here deletes it.
        if (! item.isSeparator && ! item.isSectionHeader && item.customComponent == nullptr)
            item.customComponent = new VelmoraMenuItem (standardItemHeight);

        result.addItem (std::move (item));
    }

    return result;
}

} // namespace Halvorn
