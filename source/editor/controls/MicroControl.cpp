/*
 * Draws a control as its formatted value alone and edits it through the shared drag rule, so each
 * repaint asks the formatter for the text again.
 */
#include "editor/controls/MicroControl.h"

namespace Halvorn
{
MicroControl::MicroControl (const juce::String& name)
{
    setName (name);
}

void MicroControl::setTextFont (const juce::Font& font)
{
    textFont = font;
    repaint();
}

void MicroControl::setTextColour (juce::Colour colour)
{
    textColour = colour;
    repaint();
}

juce::String MicroControl::getText()
{
    if (auto* convert = getStringConvert())
        return convert->convert (getValue());

    return {};
}

void MicroControl::paint (juce::Graphics& g)
{
    g.setFont (textFont);
    g.setColour (textColour);
    // The last argument turns off the ellipsis for text that is too wide.
    g.drawText (getText(), getLocalBounds().toFloat(), juce::Justification::centred, false);
}

bool MicroControl::updateEdit()
{
    return updateEditByDrag();
}

}
