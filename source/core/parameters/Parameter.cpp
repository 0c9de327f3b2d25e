/*
 * Hands each write to the thread of the owning queue, where the value goes into an atomic and a
 * notification is queued for the listeners. Reads take the atomic directly. A new listener is
 * registered first and then told the current value.
 */
#include "core/parameters/Parameter.h"

namespace Halvorn
{
Parameter::Parameter (const juce::String& parameterTag, int parameterIndex, vf::CallQueue& owningQueue, float startValue)
    : index (parameterIndex)
    , tag (parameterTag)
    , queue (owningQueue)
    , value (startValue)
{
}

void Parameter::setValue (float newValue)
{
    if (queue.isAssociatedWithCurrentThread())
        setValueInternal (newValue);
    else
        queue.call (&Parameter::setValueInternal, this, newValue);
}

void Parameter::setValueInternal (float newValue)
{
    // Stored before the notification is queued, so a listener that calls getValue from its
    // callback reads this value or a newer one.
    value.store (newValue);
    listeners.queue (&ParameterListener::parameterChanged, index, newValue);
}

float Parameter::getValue() const
{
    return value.load();
}

void Parameter::addListener (ParameterListener* listener, vf::CallQueue& listenerQueue)
{
    // Registered first: a value stored after the read below is posted to this registration.
    listeners.add (listener, listenerQueue);
    const float firstValue = value.load();

    if (&listenerQueue == &queue)
        listener->parameterChanged (index, firstValue);
    else
        listeners.queue1Initial (listener, &ParameterListener::parameterChanged, index, firstValue);
}

void Parameter::removeListener (ParameterListener* listener)
{
    listeners.remove (listener);
}

}
