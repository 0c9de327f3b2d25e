#include "editor/menus/MenuShowing.h"

#include "browser/look/VelmoraMenuItem.h"

#include <vector>

namespace Halvorn
{
namespace
{
// The framework keeps a menu this far inside the screen's height and width.
constexpr int screenMargin = 24;

/** The size of the columns into which the framework breaks items of these sizes when it is
    asked for this many columns (the same number of items in each, the last one short),
    with the menu's border: the sum of the columns' widths and the tallest column. */
juce::Point<int> sizeOfColumns (const std::vector<juce::Point<int>>& itemSizes, int columns, int border)
{
    const auto count = (int) itemSizes.size();
    const auto perColumn = (count + columns - 1) / columns;
    juce::Point<int> size;

    for (int first = 0; first < count; first += perColumn)
    {
        int width = 0, height = 0;

        for (int i = first; i < juce::jmin (count, first + perColumn); ++i)
        {
            width = juce::jmax (width, itemSizes[(size_t) i].x);
            height += itemSizes[(size_t) i].y;
        }

        size.x += width + 2 * border;
        size.y = juce::jmax (size.y, height + 2 * border);
    }

    return size;
}
}

juce::PopupMenu::Options fitMenuToScreen (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Point<int> screenPosition,
                                          int itemThatMustBeVisible)
{
    const auto atPoint = juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int>().withPosition (screenPosition));
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPosition);

    if (display == nullptr)
        return atPoint;

    std::vector<juce::Point<int>> itemSizes;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::Point<int> size;
        look.getIdealPopupMenuItemSize (item.text, item.isSeparator, atPoint.getStandardItemHeight(), size.x, size.y);
        itemSizes.push_back (size);
    }

    const auto screen = display->safeAreaInsets.subtractedFrom (display->totalArea);
    const juce::Point<int> room (screen.getWidth() - screenMargin, screen.getHeight() - screenMargin);
    const auto border = look.getPopupMenuBorderSizeWithOptions (atPoint);
    const auto count = (int) itemSizes.size();

    // A menu whose single column fits is shown as it is.
    if (count == 0 || sizeOfColumns (itemSizes, 1, border).y <= room.y)
        return atPoint;

    // As many columns as the height asks for, as long as they fit the width.
    int columns = 1;

    while (columns < count && sizeOfColumns (itemSizes, columns, border).y > room.y && sizeOfColumns (itemSizes, columns + 1, border).x <= room.x)
        ++columns;

    // A target of one pixel, not an empty one: the framework then opens the menu below (or
    // above) the point, with the screen's whole width to use, where a menu at an empty
    // target may only use the room on one side of the point.
    auto options = atPoint.withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
                       .withMinimumNumColumns (columns)
                       .withMaximumNumColumns (columns);

    // A menu still taller than the screen fills its height and scrolls the item into view.
    // The target then reaches up to the screen's top edge: for a target inside the menu the
    // framework scrolls the item to the target and cuts the menu down to the rows below it,
    // for one outside it scrolls no further than needed.
    if (itemThatMustBeVisible != 0 && sizeOfColumns (itemSizes, columns, border).y > room.y)
        options = options.withTargetScreenArea ({ screenPosition.x, screen.getY(), 1, juce::jmax (1, screenPosition.y - screen.getY()) })
                      .withItemThatMustBeVisible (itemThatMustBeVisible);

    return options;
}

void showMenuAtMouse (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Component& owner, std::function<void (int)> whenChosen,
                      int itemThatMustBeVisible)
{
    auto shown = withVelmoraMenuItems (menu);
    shown.setLookAndFeel (&look);

    shown.showMenuAsync (fitMenuToScreen (shown, look, juce::Desktop::getMousePosition(), itemThatMustBeVisible),
                         [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), whenChosen = std::move (whenChosen)] (int chosenId)
                         {
                             if (safeOwner != nullptr)
                                 whenChosen (chosenId);
                         });
}

}
