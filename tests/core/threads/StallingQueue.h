#pragma once

#include "core/threads/ManualCallQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace VelmoraTest
{
/** A queue that, once armed, holds the thread posting to it until released, as a thread
    preempted while it posts (registering a listener, say) would stay. */
struct StallingQueue : public vf::ManualCallQueue
{
    using vf::ManualCallQueue::ManualCallQueue;

    void signal() override
    {
        if (armed.exchange (false))
        {
            entered.signal();
            released.wait();
        }
    }

    std::atomic<bool> armed{ false };
    juce::WaitableEvent entered, released;
};
} // namespace VelmoraTest
