#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/Listeners.h"
#include "core/parameters/MutableValue.h"
#include "engine/parameters/ParameterListener.h"
#include "core/threads/ReadWriteMutex.h"

#include <juce_core/juce_core.h>

namespace Halvorn
{
/** The current value of one plug-in parameter, owned by a call queue. Any thread may set
    it; the value is stored, and the listeners told, on the owning queue's thread. */
class Parameter : public MutableValue
{
public:
    /** Stores the identifier, index, owning queue and start value; no listeners yet. */
    Parameter (const juce::String& tag, int index, vf::CallQueue& queue, float value);

    /** Stores the value at once on the owning queue's thread, otherwise posts the store to
        that queue, with the value bound now, and returns. The value is never clamped. */
    void setValue (float value) override;

    /** Stores the value under the write lock, then, after releasing it, posts
        parameterChanged (index, value) to every listener on its queue. */
    void setValueInternal (float value);

    /** The value, read under the read lock. */
    float getValue() const;

    /** Registers listener on listenerQueue and gives it alone the current value: called
        directly on this thread when listenerQueue is the parameter's own queue, otherwise
        posted to it there.

        The value is read and the listener registered under the read lock, so it hears every
        later change after this first value. The direct call runs after the lock is released,
        so the listener may set this parameter from inside it; it comes before any change
        notification because those are queued on that same queue, which must therefore not be
        drained by another thread meanwhile (registration happens on the queue's thread, or
        while it is idle). */
    void addListener (ParameterListener* listener, vf::CallQueue& listenerQueue);

    /** Drops one registration of listener; no notification of it runs once this returns. */
    void removeListener (ParameterListener* listener);

private:
    const int index;
    const juce::String tag;
    vf::CallQueue& queue;
    float value;
    vf::ReadWriteMutex lock;
    vf::Listeners<ParameterListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

}
