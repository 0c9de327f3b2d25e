#include "editor/menus/MenuShowing.h"

#include "browser/look/VelmoraMenuItem.h"

namespace Halvorn
{
void showMenuAtMouse (const juce::PopupMenu& menu, juce::LookAndFeel& look, juce::Component& owner, std::function<void (int)> whenChosen)
{
    auto shown = withVelmoraMenuItems (menu);
    shown.setLookAndFeel (&look);

    shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                         [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), whenChosen = std::move (whenChosen)] (int chosenId)
                         {
                             if (safeOwner != nullptr)
                                 whenChosen (chosenId);
                         });
}

}
