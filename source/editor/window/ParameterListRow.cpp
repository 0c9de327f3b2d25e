/*
 * Paints a parameter as a caption and a value and leaves drag edits to the shared control code;
 * the text is asked for at paint time, so it follows the control's current value.
 */
#include "editor/window/ParameterListRow.h"

#include "editor/look/EditorFonts.h"

namespace Halvorn
{
namespace
{
// The name takes this share of the row's width, the value text the rest.
constexpr float nameShare = 0.62f;
constexpr int textInset = 4;
}

ParameterListRow::ParameterListRow (const juce::String& parameterName)
{
    setName (parameterName);
}

juce::String ParameterListRow::getValueText()
{
    if (auto* convert = getStringConvert())
        return convert->convert (getValue());

    return juce::String (getValue(), 3);
}

void ParameterListRow::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (textInset, 0);
    // removeFromLeft also shrinks area, which leaves the value the rest: a 216-pixel row insets to
    // 208, giving the name 129 and the value 79.
    const auto nameArea = area.removeFromLeft (juce::roundToInt ((float) area.getWidth() * nameShare));

    g.setFont (EditorFonts::getSansFont (textHeight));
    g.setColour (juce::Colour (nameColour));
    g.drawText (getName(), nameArea, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (valueColour));
    g.drawText (getValueText(), area, juce::Justification::centredRight, true);
}

bool ParameterListRow::updateEdit()
{
    return updateEditByDrag();
}

}
