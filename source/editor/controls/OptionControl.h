#pragma once

#include "editor/controls/ImageControl.h"

namespace Halvorn
{
/** An option selector on a film strip: a press opens a menu with one item per frame, and
    the item chosen sets the value. The menu is shown without a modal loop; presses on the
    selector are ignored while it is open. */
class OptionControl : public ImageControl
{
public:
    using ImageControl::ImageControl;

    /** The frame shown: the whole part of value * (frames - 1), the rule by which the
        sound engine and the value text pick the option. */
    int getFrameIndex() const override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Begins the gesture and opens the menu; the choice ends it. */
    void beginEdit() override;

    /** The menu of the strip's frames: ids 1..frames, the current option ticked, each
        item named by the value text of its option ("Option n" without a formatter). */
    juce::PopupMenu buildMenu();

    /** Acts on the menu's result: an item id sets its option's value and reports it;
        0 (dismissed) changes nothing. Either way the gesture ends. */
    void menuFinished (int chosenId);
};

}
