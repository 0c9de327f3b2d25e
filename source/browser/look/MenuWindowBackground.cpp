/*
 * Keeps a menu window's background child the size of its window and paints it through the look.
 * The constructor attaches it and starts listening; whichever dies first, child or window, ends
 * that link.
 */
#include "browser/look/MenuWindowBackground.h"

namespace Halvorn
{
VelmoraLookAndFeel::MenuWindowBackground::MenuWindowBackground (VelmoraLookAndFeel& lookToUse, juce::Component& menuWindow)
    : look (lookToUse)
    , window (&menuWindow)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setBounds (menuWindow.getLocalBounds());
    menuWindow.addAndMakeVisible (this, 0);
    menuWindow.addComponentListener (this);
}

VelmoraLookAndFeel::MenuWindowBackground::~MenuWindowBackground()
{
    // A null pointer means componentBeingDeleted has already run, so there is nothing left to
    // unregister from.
    if (window != nullptr)
    {
        window->removeComponentListener (this);
        window->removeChildComponent (this);
    }
}

bool VelmoraLookAndFeel::MenuWindowBackground::isAttached() const
{
    return window != nullptr && getParentComponent() == window.getComponent();
}

void VelmoraLookAndFeel::MenuWindowBackground::paint (juce::Graphics& g)
{
    if (window != nullptr)
        look.drawPopupMenuBackground (g, window->getWidth(), window->getHeight(), *window);
}

void VelmoraLookAndFeel::MenuWindowBackground::componentMovedOrResized (juce::Component& menuWindow, bool, bool)
{
    // The texture is aligned with the editor, so a move changes the picture too.
    setBounds (menuWindow.getLocalBounds());
    repaint();
}

void VelmoraLookAndFeel::MenuWindowBackground::componentBeingDeleted (juce::Component& menuWindow)
{
    // From here on isAttached is false, which lets the look drop this object when it prepares its
    // next menu window.
    menuWindow.removeComponentListener (this);
    window = nullptr;
}

} // namespace Halvorn
