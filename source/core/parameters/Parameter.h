#pragma once

#include "core/threads/CallQueue.h"
#include "core/threads/Listeners.h"
#include "core/parameters/MutableValue.h"
#include "engine/parameters/ParameterListener.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace Halvorn
{
/** The current value of one plug-in parameter, owned by a call queue. Any thread may set
    it; the value is stored, and the listeners told, on the owning queue's thread. The value
    itself is an atomic: reading it, storing it and telling the listeners never wait for
    another thread, so the audio thread never waits for a host reading values or for an
    editor registering its controls. */
class Parameter : public MutableValue
{
public:
    /** Stores the identifier, index, owning queue and start value; no listeners yet. */
    Parameter (const juce::String& tag, int index, vf::CallQueue& queue, float value);

    /** Stores the value at once on the owning queue's thread, otherwise posts the store to
        that queue, with the value bound now, and returns. The value is never clamped. */
    void setValue (float value) override;

    /** Stores the value, then posts parameterChanged (index, value) to every listener on
        its queue. */
    void setValueInternal (float value);

    /** The value; any thread. */
    float getValue() const;

    /** Registers listener on listenerQueue and gives it alone the current value: called
        directly on this thread when listenerQueue is the parameter's own queue, otherwise
        posted to it there.

        The listener is registered before the value is read, so it hears every change stored
        after that value. A posted first value that arrives after a change notification has
        reached the listener is dropped, as the change is the newer news; the listener thus
        always ends on the latest value. The direct call may set this parameter from inside
        it; it comes before any change notification because those are queued on that same
        queue, which must therefore not be drained by another thread meanwhile (registration
        happens on the queue's thread, or while it is idle). */
    void addListener (ParameterListener* listener, vf::CallQueue& listenerQueue);

    /** Drops one registration of listener; no notification of it runs once this returns. */
    void removeListener (ParameterListener* listener);

private:
    const int index;
    const juce::String tag;
    vf::CallQueue& queue;
    std::atomic<float> value;
    vf::Listeners<ParameterListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (Parameter)
};

}
