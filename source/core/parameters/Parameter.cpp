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
    {
        const vf::ReadWriteMutex::ScopedWriteLock write (lock);
        value = newValue;
    }

    listeners.queue (&ParameterListener::parameterChanged, index, newValue);
}

float Parameter::getValue() const
{
    const vf::ReadWriteMutex::ScopedReadLock read (lock);
    return value;
}

void Parameter::addListener (ParameterListener* listener, vf::CallQueue& listenerQueue)
{
    const bool callDirectly = &listenerQueue == &queue;
    float firstValue = 0.0f;

    {
        const vf::ReadWriteMutex::ScopedReadLock read (lock);
        firstValue = value;
        listeners.add (listener, listenerQueue);

        // Posted under the lock: a set running on another thread cannot slip its change
        // notification in ahead of this older value.
        if (! callDirectly)
            listeners.queue1 (listener, &ParameterListener::parameterChanged, index, firstValue);
    }

    if (callDirectly)
        listener->parameterChanged (index, firstValue);
}

void Parameter::removeListener (ParameterListener* listener)
{
    listeners.remove (listener);
}

}
