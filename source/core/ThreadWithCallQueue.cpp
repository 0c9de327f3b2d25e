#include "ThreadWithCallQueue.h"

namespace vf
{
/** The thread that drains its ThreadWithCallQueue. */
class ThreadWithCallQueue::Worker : public juce::Thread
{
public:
    Worker (ThreadWithCallQueue& queueToDrain, const juce::String& threadName)
        : juce::Thread (threadName)
        , owner (queueToDrain)
    {
    }

    void wake()
    {
        wakeUp.signal();
    }

    void stop()
    {
        signalThreadShouldExit();
        wakeUp.signal();
        stopThread (-1);
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            wakeUp.wait (-1);
            owner.drainOnWorker();
        }

        // The calls still queued when asked to stop run before the thread ends.
        owner.drainOnWorker();
    }

    ThreadWithCallQueue& owner;
    juce::WaitableEvent wakeUp;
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
