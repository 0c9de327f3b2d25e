#pragma once

#include "core/threads/CallQueue.h"

#include <atomic>
#include <memory>

namespace vf
{
/** A call queue with a thread of its own, which drains it whenever calls arrive. */
class ThreadWithCallQueue : public CallQueue
{
public:
    /** Creates the queue and its thread, named queueName; the thread is not started yet. */
    explicit ThreadWithCallQueue (const juce::String& queueName);

    /** Runs stop(). */
    ~ThreadWithCallQueue() override;

    /** Starts the thread; calls appended before it starts run at once. */
    void start();

    /** Runs the calls still queued, then ends the thread (on the calling thread when the
        thread never ran). */
    void stop();

private:
    class Worker;

    void signal() override;
    void drainOnWorker();

    std::unique_ptr<Worker> worker;
    // Set by the first producer after a drain; spares the others waking the thread again.
    std::atomic<bool> wakeUpRequested{ false };

    JUCE_DECLARE_NON_COPYABLE (ThreadWithCallQueue)
};

}
