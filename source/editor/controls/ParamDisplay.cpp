#include "editor/controls/ParamDisplay.h"

namespace Halvorn
{
ParamDisplay::ParamDisplay (const juce::String& componentName)
    : juce::Label (componentName, {})
{
    // A display reaches over the lowest pixels of its knob and over parts of neighbouring
    // controls; presses there are meant for them.
    setInterceptsMouseClicks (false, false);
}

void ParamDisplay::setValue (float v)
{
    value = v;
    bounceValue();

    if (auto* convert = getStringConvert())
        setText (convert->convert (getValue()), juce::sendNotificationSync);
}

void ParamDisplay::setVisible (bool shouldBeVisible)
{
    setValue (getValue());
    juce::Label::setVisible (shouldBeVisible);
}

}
