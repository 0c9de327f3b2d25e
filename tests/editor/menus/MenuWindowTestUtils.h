#pragma once

#include "editor/WindowTestUtils.h"

#include "browser/look/VelmoraMenuItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorTest
{
/** The shown popup menu window on the desktop, or nullptr when none is open. */
inline juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;

    return nullptr;
}

/** The component drawing the item of id in a shown menu window, or nullptr. */
inline juce::Component* findMenuItem (juce::Component& menuWindow, int id)
{
    for (auto* child : menuWindow.getChildren())
    {
        if (auto* item = dynamic_cast<Halvorn::VelmoraMenuItem*> (child); item != nullptr && item->getItem() != nullptr && item->getItem()->itemID == id)
            return item;

        if (auto* found = findMenuItem (*child, id))
            return found;
    }

    return nullptr;
}

/** Writes a picture of window with the open menu over it, as the user sees them, into the
    test artefacts. */
inline void writeWindowWithMenu (juce::Component& window, juce::Component& menuWindow, const juce::String& fileName)
{
    // Long enough for the menu's fade-in to end.
    dispatchFor (300);
    auto picture = window.createComponentSnapshot (window.getLocalBounds());
    {
        juce::Graphics g (picture);
        g.drawImageAt (menuWindow.createComponentSnapshot (menuWindow.getLocalBounds()),
                       menuWindow.getScreenX() - window.getScreenX(), menuWindow.getScreenY() - window.getScreenY());
    }
    const auto file = juce::File (VELMORA_TEST_ARTEFACTS_DIR).getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (picture, out);
}

/** Presses and releases the left button on the middle of target, moving the pointer there
    first as a user's hand would, so the framework's polling of the pointer agrees. */
inline void clickOn (const juce::Component& target, juce::ModifierKeys mods = leftButton)
{
    auto& window = *target.getTopLevelComponent();
    const auto local = window.getLocalPoint (&target, target.getLocalBounds().getCentre());
    juce::Desktop::setMousePosition (window.localPointToGlobal (local));
    MouseOnPeer mouse (window);
    mouse.moveTo (local);
    dispatchFor (20);
    mouse.press (local, mods);
    dispatchFor (20);
    mouse.release (local, mods);
}
}
