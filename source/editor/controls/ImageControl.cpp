/*
 * Shows a value as one frame of a vertical film strip and adds a two-state switch on the same
 * drawing code. The knob edits through the shared drag rule, while the switch does its whole
 * gesture inside beginEdit, so the drag and release that follow find editing off.
 */
#include "editor/controls/ImageControl.h"

#include <cmath>

namespace Halvorn
{
ImageControl::ImageControl (const juce::String& name, juce::Image strip)
    : filmStrip (std::move (strip))
{
    setName (name);
}

int ImageControl::getNumFrames() const
{
    if (! filmStrip.isValid() || getHeight() <= 0)
        return 0;

    // Integer division drops a partial frame: a strip of 260 pixels at height 50 counts 5.
    return filmStrip.getHeight() / getHeight();
}

int ImageControl::getFrameIndex() const
{
    const int frames = getNumFrames();

    // Nearest frame, a tie going to the even one.
    return (int) std::nearbyint (getValue() * (float) (frames - 1));
}

void ImageControl::paint (juce::Graphics& g)
{
    const int frames = getNumFrames();

    if (frames < 1)
        return;

    const int frameHeight = filmStrip.getHeight() / frames;
    const int sourceY = juce::jlimit (0, frames - 1, getFrameIndex()) * frameHeight;

    g.drawImage (filmStrip,
                 (getWidth() - filmStrip.getWidth()) / 2, (getHeight() - frameHeight) / 2, filmStrip.getWidth(), frameHeight,
                 0, sourceY, filmStrip.getWidth(), frameHeight);
}

bool ImageControl::updateEdit()
{
    return updateEditByDrag();
}

//==============================================================================
ToggleControl::ToggleControl (const juce::String& name, juce::Image strip, OnRule rule)
    : ImageControl (name, std::move (strip))
    , onRule (rule)
{
}

void ToggleControl::setValue (float v)
{
    // A value of 0.3 is on under aboveZero but off under atOne; NaN is off under both.
    const bool on = onRule == OnRule::aboveZero ? v > 0.0f : v == 1.0f;
    ControlComponent::setValue (on ? 1.0f : 0.0f);
}

void ToggleControl::beginEdit()
{
    const juce::Component::SafePointer<ToggleControl> self (this);
    ControlComponent::beginEdit();

    if (self == nullptr)
        return;

    setValue (getValue() == 0.0f ? 1.0f : 0.0f);
    // The inherited updateEdit override would apply a drag step instead of reporting the flipped
    // value, so the base is named.
    ControlComponent::updateEdit();

    if (self == nullptr)
        return;

    endEdit();

    if (self != nullptr)
        setEditing (false);
}

}
