#pragma once

#include "editor/controls/ControlComponent.h"

namespace Halvorn
{
/** A control shown only as its value text, centred in its bounds over whatever lies
    behind it; a vertical drag edits it like a knob. */
class MicroControl : public ControlComponent
{
public:
    /** A control named name, in white text of the default font until told otherwise. */
    explicit MicroControl (const juce::String& name);

    void setTextFont (const juce::Font& font);
    void setTextColour (juce::Colour colour);

    void paint (juce::Graphics& g) override;

    /** The drag step rule: the vertical offset, scaled and snapped by the quantiser. */
    bool updateEdit() override;

    /** The text the control shows now (empty without a formatter). */
    juce::String getText();

private:
    juce::Font textFont;
    juce::Colour textColour{ juce::Colours::white };
};

}
