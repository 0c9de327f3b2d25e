/*
 * Draws a button from a two-frame image, centred and unscaled, choosing the frame by the pressed
 * state alone.
 */
#include "editor/controls/CustomButton.h"

namespace Halvorn
{
CustomButton::CustomButton (const juce::String& name)
    : juce::Button (name)
{
}

void CustomButton::setButtonImage (juce::Image image)
{
    buttonImage = std::move (image);
    repaint();
}

void CustomButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    if (! buttonImage.isValid())
        return;

    // A picture 48 pixels high gives frames of 24, the pressed one starting at row 24.
    const int frameHeight = buttonImage.getHeight() / 2;
    const int sourceY = isButtonDown ? frameHeight : 0;

    g.drawImage (buttonImage,
                 (getWidth() - buttonImage.getWidth()) / 2, (getHeight() - frameHeight) / 2, buttonImage.getWidth(), frameHeight,
                 0, sourceY, buttonImage.getWidth(), frameHeight);
}

}
