#pragma once

#include "core/threads/CallQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace vf
{
/** A call queue drained on the message thread. An appending thread only wakes the inner
    thread "GuiCallQueue", which triggers an asynchronous update on the message thread, so
    no producer ever waits for the message thread or for the message queue's lock. */
class GuiCallQueue : public CallQueue, private juce::AsyncUpdater
{
public:
    /** Must be built on the message thread: creates the wake-up thread, drains once here
        (making the message thread the owner), then starts the wake-up thread. */
    GuiCallQueue();

    /** Runs close() if it has not run yet. */
    ~GuiCallQueue() override;

    /** Stops the wake-up thread, marks the queue closed and drains it on the calling thread. */
    void close();

private:
    class WakeUpThread;

    void signal() override;
    void handleAsyncUpdate() override;

    std::unique_ptr<WakeUpThread> wakeUpThread;
    // Set by the first producer after a drain; spares the others waking the thread again.
    std::atomic<bool> wakeUpRequested{ false };

    JUCE_DECLARE_NON_COPYABLE (GuiCallQueue)
};

}
