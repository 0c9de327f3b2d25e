#pragma once

#include "browser/look/VelmoraLookAndFeel.h"

namespace Halvorn
{
/** The background of one popup-menu window: a child at the back of the window, as large as
    it, that ignores the mouse and paints the look's menu background with the window as the
    component being painted. The look owns it; when the window closes, the window's
    destruction takes it out of the window and the look drops it later. */
class VelmoraLookAndFeel::MenuWindowBackground : public juce::Component, private juce::ComponentListener
{
public:
    MenuWindowBackground (VelmoraLookAndFeel& look, juce::Component& window);
    ~MenuWindowBackground() override;

    /** True while the background still lies in its window. */
    bool isAttached() const;

    void paint (juce::Graphics& g) override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    VelmoraLookAndFeel& look;
    juce::Component::SafePointer<juce::Component> window;
};

} // namespace Halvorn
