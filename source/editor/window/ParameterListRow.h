#pragma once

#include "editor/controls/ControlComponent.h"

namespace Halvorn
{
/** A parameter shown as one line of text, its host name on the left and its value text on
    the right; a vertical drag edits it like a knob. The window lists every parameter this
    way until the panel with its knobs and switches takes over. */
class ParameterListRow : public ControlComponent
{
public:
    /** Text colours: names in the panel's light blue, values in white. */
    static constexpr juce::uint32 nameColour = 0xffb6c7e0;
    static constexpr juce::uint32 valueColour = 0xffffffff;
    /** Height of the row's text in pixels. */
    static constexpr float textHeight = 12.0f;

    /** A row labelled parameterName. */
    explicit ParameterListRow (const juce::String& parameterName);

    void paint (juce::Graphics& g) override;

    /** The drag step rule of the knobs. */
    bool updateEdit() override;

    /** The value text the row shows now. */
    juce::String getValueText();
};

}
