#pragma once

#include <juce_core/juce_core.h>

namespace vf
{

/** A named thread that sleeps until another thread wakes it. Waking never blocks the
    caller; stopping wakes the thread once more so that it can see the request and end. */
class WakeableThread : public juce::Thread
{
public:
    explicit WakeableThread (const juce::String& threadName)
        : juce::Thread (threadName)
    {
    }

    /** Ends the thread's wait; callable from any thread, never blocks. */
    void wake()
    {
        wakeUp.signal();
    }

    /** Asks the thread to end, wakes it and waits until it has. */
    void stop()
    {
        signalThreadShouldExit();
        wakeUp.signal();
        stopThread (-1);
    }

protected:
    /** Sleeps until the next wake-up (or returns at once if one came in meanwhile). */
    void waitForWakeUp()
    {
        wakeUp.wait (-1);
    }

private:
    juce::WaitableEvent wakeUp;
};

}
