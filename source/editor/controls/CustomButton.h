#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** A header button drawn from one image: the normal picture in its upper half, the
    pressed one in its lower half. */
class CustomButton : public juce::Button
{
public:
    explicit CustomButton (const juce::String& name);

    /** The two-frame picture; a null image draws nothing. */
    void setButtonImage (juce::Image image);

protected:
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Image buttonImage;
};

}
