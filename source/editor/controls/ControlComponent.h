#pragma once

#include "editor/controls/CustomControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Halvorn
{
/** The interactive base of every parameter control: a press, a vertical drag and the
    release become controlBeginEdit, controlValueChanged and controlEndEdit for its
    listeners, and each new value is written into the parameter.

    Mouse conventions: the right button asks for the popup (MIDI-learn) menu and never
    edits; a Command-click (Control on Linux and Windows) resets the control to its
    default; Shift drags finely. Since Linux has no separate Command key, the popup menu is
    the right button only, so the two never meet. Listeners are called from the last
    registered to the first; one that deletes the control ends the round. */
class ControlComponent : public juce::Component,
                         public juce::SettableTooltipClient,
                         public CustomComponent<ControlComponent>
{
public:
    /** Told about every edit gesture of the controls it listens to. */
    class Listener : public CustomComponent<ControlComponent>::Listener
    {
    public:
        /** A gesture starts. */
        virtual void controlBeginEdit (ControlComponent* control) = 0;
        /** The control's value changed within a gesture (before the parameter is set). */
        virtual void controlValueChanged (ControlComponent* control) = 0;
        /** The gesture ends. */
        virtual void controlEndEdit (ControlComponent* control) = 0;
    };

    /** Stores v within [0, 1] and repaints when it differs from what was last painted. */
    void setValue (float v) override;

    /** Adds a listener to both the popup and the edit lists, once; nullptr is ignored. */
    virtual void addListener (Listener* listener);

    /** Tells the listeners a gesture starts; kinds may finish the gesture here. */
    virtual void beginEdit();
    /** Tells the listeners the value changed, then writes it into the parameter; returns
        true. Kinds work out the new value first and call this only when it changed. */
    virtual bool updateEdit();
    /** Tells the listeners the gesture ended. */
    virtual void endEdit();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Shows or hides the component, whether reached as a component or as a control. */
    void setVisible (bool shouldBeVisible) override;

    /** True for a press that asks for the popup menu: the right button. */
    static bool isPopupClick (const juce::ModifierKeys& mods);
    /** True for a press that resets to the default: Command (Control on Linux) held. */
    static bool isResetClick (const juce::ModifierKeys& mods);

protected:
    /** Where the current drag last changed the value, in the control's own pixels. */
    juce::Point<int> referencePosition;
    /** The mouse position minus referencePosition; only the vertical part is used. */
    juce::Point<int> dragOffset;
    juce::Array<Listener*> editListeners;

    /** The drag step rule of knobs and micro controls: the vertical offset, scaled by the
        sensitivity (and the zoom while zooming), snapped by the quantiser. Returns false
        and changes nothing when the step comes out as zero; a step past the end of the range
        that leaves the value where it is returns true and tells nobody. */
    bool updateEditByDrag();

private:
    template <class Callback>
    void callListenersBackwards (const juce::Array<Listener*>& list, Callback&& callback);
    void callPopupListeners();
};

}
