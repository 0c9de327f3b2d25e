#include "core/threads/ThreadWithCallQueue.h"
#include "core/threads/WakeableThread.h"

namespace vf
{
/** The thread that drains its ThreadWithCallQueue. */
class ThreadWithCallQueue::Worker : public WakeableThread
{
public:
    Worker (ThreadWithCallQueue& queueToDrain, const juce::String& threadName)
        : WakeableThread (threadName)
        , owner (queueToDrain)
    {
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            waitForWakeUp();
            owner.drainOnWorker();
        }

        // The calls still queued when asked to stop run before the thread ends.
        owner.drainOnWorker();
    }

    ThreadWithCallQueue& owner;
};

ThreadWithCallQueue::ThreadWithCallQueue (const juce::String& queueName)
    : CallQueue (queueName)
    , worker (std::make_unique<Worker> (*this, queueName))
{
}

ThreadWithCallQueue::~ThreadWithCallQueue()
{
    stop();
}

void ThreadWithCallQueue::start()
{
    worker->startThread();
}

void ThreadWithCallQueue::stop()
{
    if (worker->isThreadRunning())
        worker->stop();
    else
        CallQueue::synchronize();
}

void ThreadWithCallQueue::signal()
{
    if (! wakeUpRequested.exchange (true))
        worker->wake();
}

void ThreadWithCallQueue::drainOnWorker()
{
    // Cleared before draining: whatever is appended from here on wakes the thread again.
    wakeUpRequested.store (false);
    CallQueue::synchronize();
}

}
