/*
 * Turns mouse input into edit gestures: mouseDown opens one, mouseDrag feeds movement into the
 * virtual updateEdit, and mouseUp applies the remaining movement and closes it. The editing flag
 * carries the gesture between these calls, so drags and releases outside one do nothing.
 * Subclasses override beginEdit and updateEdit to choose the new value, then reach the listeners
 * and the parameter through the base versions.
 */
#include "editor/controls/ControlComponent.h"

namespace Halvorn
{
namespace
{
// At sensitivity 1, a drag of 100 pixels spans the whole range; upwards raises.
constexpr float valuePerPixel = -0.01f;
}

void ControlComponent::setValue (float v)
{
    value = v;
    bounceValue();

    // repaint() only queues a paint, so the value counts as painted from here on, and setting the
    // same value again queues nothing.
    if (isDirty())
    {
        repaint();
        setDirty (false);
    }
}

void ControlComponent::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    CustomComponent<ControlComponent>::addListener (listener);

    if (! editListeners.contains (listener))
        editListeners.add (listener);
}

// Walking down from the end means a listener that removes itself shifts no entry still to be
// called. With three listeners, if the call at index 2 leaves one in the list, the next index is
// min(2, 1) - 1 = 0. The list belongs to the control, so its deletion must be noticed before the
// size is read again.
template <class Callback>
void ControlComponent::callListenersBackwards (const juce::Array<Listener*>& list, Callback&& callback)
{
    const juce::Component::SafePointer<ControlComponent> self (this);

    // The list may shrink while it is walked; it is never read beyond its end.
    for (int i = list.size(); i > 0;)
    {
        i = juce::jmin (i, list.size()) - 1;

        if (i < 0)
            break;

        callback (*list.getUnchecked (i));

        if (self == nullptr)
            return;
    }
}

void ControlComponent::callPopupListeners()
{
    const juce::Component::SafePointer<ControlComponent> self (this);

    for (int i = popupListeners.size(); i > 0;)
    {
        i = juce::jmin (i, popupListeners.size()) - 1;

        if (i < 0)
            break;

        popupListeners.getUnchecked (i)->popupClicked (this);

        if (self == nullptr)
            return;
    }
}

void ControlComponent::beginEdit()
{
    callListenersBackwards (editListeners, [this] (Listener& l)
                            { l.controlBeginEdit (this); });
}

bool ControlComponent::updateEdit()
{
    const juce::Component::SafePointer<ControlComponent> self (this);
    callListenersBackwards (editListeners, [this] (Listener& l)
                            { l.controlValueChanged (this); });

    // Listeners run first and may delete the control, and its parameter pointer with it.
    if (self != nullptr && getParameter() != nullptr)
        getParameter()->setValue (getValue());

    return true;
}

void ControlComponent::endEdit()
{
    callListenersBackwards (editListeners, [this] (Listener& l)
                            { l.controlEndEdit (this); });
}

bool ControlComponent::isPopupClick (const juce::ModifierKeys& mods)
{
    return mods.isRightButtonDown();
}

bool ControlComponent::isResetClick (const juce::ModifierKeys& mods)
{
    return mods.isCommandDown();
}

void ControlComponent::mouseDown (const juce::MouseEvent& event)
{
    if (isPopupClick (event.mods))
    {
        callPopupListeners();
        return;
    }

    if (isResetClick (event.mods) && getValue() != getDefaultValue())
    {
        const juce::Component::SafePointer<ControlComponent> self (this);
        setEditing (true);
        // The qualified calls bypass overrides, so a reset neither flips a toggle nor opens an
        // option menu.
        ControlComponent::beginEdit();

        if (self == nullptr)
            return;

        setValue (getDefaultValue());
        ControlComponent::updateEdit();

        if (self == nullptr)
            return;

        ControlComponent::endEdit();

        if (self != nullptr)
            setEditing (false);

        return;
    }

    referencePosition = event.getPosition();
    dragOffset = {};
    setZooming (event.mods.isShiftDown());
    // The flag is set before beginEdit, since an override may finish the gesture at once and clear
    // it again.
    setEditing (true);
    beginEdit();
}

void ControlComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (! isEditing())
        return;

    dragOffset = event.getPosition() - referencePosition;
    setZooming (event.mods.isShiftDown());

    if (updateEdit())
        referencePosition = event.getPosition();
}

void ControlComponent::mouseUp (const juce::MouseEvent& event)
{
    if (! isEditing())
        return;

    const juce::Component::SafePointer<ControlComponent> self (this);
    dragOffset = event.getPosition() - referencePosition;
    referencePosition = event.getPosition();
    setZooming (event.mods.isShiftDown());
    updateEdit();

    if (self == nullptr)
        return;

    endEdit();

    if (self == nullptr)
        return;

    setEditing (false);
    setZooming (false);
}

void ControlComponent::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
}

bool ControlComponent::updateEditByDrag()
{
    // Moving up 20 pixels gives -20 * -0.01 = 0.2 at sensitivity 1, or 0.008 with a zoom factor of
    // 25.
    float step = (getSensitivity() * valuePerPixel) * (float) dragOffset.y;

    if (isZooming())
        step = step / getZoomFactor();

    if (auto* convert = getParamConvert())
        step = convert->convert (getValue() + step, isZooming()) - getValue();

    // On false mouseDrag keeps its reference point, so movements too small for the quantiser add
    // up until they make a step.
    if (step == 0.0f)
        return false;

    const float before = getValue();
    setValue (before + step);

    // Past the end of the range the value stays: the movement is used up, so that turning
    // back moves the value at once, but there is no change to tell anyone of.
    if (getValue() == before)
        return true;

    // The base is named because the overrides of updateEdit call this method, and a virtual call
    // would recurse without end.
    return ControlComponent::updateEdit();
}

}
