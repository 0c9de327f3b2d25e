#pragma once

#include "editor/controls/CustomControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** The value text shown under a knob: a label that follows the parameter and writes the
    formatter's text of each value. It takes no mouse presses: they reach the controls
    beneath it. */
class ParamDisplay : public juce::Label,
                     public CustomComponent<ParamDisplay>
{
public:
    /** An empty label named componentName. */
    explicit ParamDisplay (const juce::String& componentName);

    /** Stores v within [0, 1] and shows the text of the value kept, so the text never
        tells of a value the control does not hold. */
    void setValue (float v) override;

    /** Brings the text up to date, then shows or hides the label. */
    void setVisible (bool shouldBeVisible) override;
};

}
