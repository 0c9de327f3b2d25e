#include "core/threads/GuiCallQueue.h"
#include "core/threads/WakeableThread.h"

namespace vf
{
/** Turns a producer's wake-up into an asynchronous update of the owning GuiCallQueue. */
class GuiCallQueue::WakeUpThread : public WakeableThread
{
public:
    explicit WakeUpThread (GuiCallQueue& queueToWake)
        : WakeableThread ("GuiCallQueue")
        , owner (queueToWake)
    {
    }

private:
    void run() override
    {
        for (;;)
        {
            waitForWakeUp();

            if (threadShouldExit())
                return;

            owner.triggerAsyncUpdate();
        }
    }

    GuiCallQueue& owner;
};

GuiCallQueue::GuiCallQueue()
    : CallQueue ("GuiCallQueue")
    , wakeUpThread (std::make_unique<WakeUpThread> (*this))
{
    JUCE_ASSERT_MESSAGE_THREAD
    CallQueue::synchronize();
    wakeUpThread->startThread();
}

GuiCallQueue::~GuiCallQueue()
{
    if (! isClosed())
        close();
}

void GuiCallQueue::close()
{
    wakeUpThread->stop();
    cancelPendingUpdate();
    markClosed();
    CallQueue::synchronize();
}

void GuiCallQueue::signal()
{
    if (! wakeUpRequested.exchange (true))
        wakeUpThread->wake();
}

void GuiCallQueue::handleAsyncUpdate()
{
    // Cleared before draining: whatever is appended from here on wakes the thread again,
    // so the calls queued so far are enough for this drain and the message loop gets its
    // turn between drains however fast producers append.
    wakeUpRequested.store (false);
    CallQueue::synchronizeQueuedSoFar();
}

}
