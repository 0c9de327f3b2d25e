#pragma once

#include "editor/controls/ControlComponent.h"

namespace Halvorn
{
/** A knob drawn from a film strip: the frames stacked vertically, frame 0 on top, each as
    high as the control. The value picks the frame; a vertical drag edits the value. */
class ImageControl : public ControlComponent
{
public:
    /** A control named name that shows the frames of filmStrip. */
    ImageControl (const juce::String& name, juce::Image filmStrip);

    void paint (juce::Graphics& g) override;

    /** The drag step rule: the vertical offset, scaled and snapped by the quantiser. */
    bool updateEdit() override;

    /** Number of whole frames the strip holds at the control's height (0 without any). */
    int getNumFrames() const;

    /** The frame the current value shows. */
    virtual int getFrameIndex() const;

protected:
    juce::Image filmStrip;
};

/** A two-state switch on a film strip: a press flips it and ends the gesture at once. */
class ToggleControl : public ImageControl
{
public:
    /** When the sound engine takes the switch's value as on. */
    enum class OnRule
    {
        atOne,    /**< Only at exactly 1.0 (tempo sync, retrigger, delay). */
        aboveZero /**< At any value above 0: a wet amount, heard as soon as it is there. */
    };

    /** A switch named name on filmStrip that shows "on" where the sound engine is on. */
    ToggleControl (const juce::String& name, juce::Image filmStrip, OnRule onRule = OnRule::atOne);

    /** Shows and holds "on" (1.0) for the values at which the sound engine has the
        feature on, as the switch's rule says; anything else shows and holds 0.0. */
    void setValue (float v) override;

    /** Flips the value: begin, value, end within the press. */
    void beginEdit() override;

private:
    OnRule onRule;
};

}
