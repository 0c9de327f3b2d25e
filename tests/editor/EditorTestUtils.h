#pragma once

#include "core/state/PluginState.h"
#include "core/threads/ManualCallQueue.h"
#include "sanitizers/SanitizerBuild.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace EditorTest
{
using Halvorn::Testing::defaultWaitMs;
using Halvorn::Testing::isThreadSanitizerBuild;

/** Runs the message loop until condition holds or timeoutMs pass; true when it held. */
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = defaultWaitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

/** Runs the message loop for a while, so queued notifications arrive. */
inline void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Stands in for the audio thread: drains a queue every millisecond until stopped. */
class QueueDrainThread : public juce::Thread
{
public:
    explicit QueueDrainThread (vf::ManualCallQueue& queueToDrain)
        : juce::Thread ("Test audio")
        , queue (queueToDrain)
    {
        startThread();
    }

    ~QueueDrainThread() override
    {
        stopThread (5000);
    }

    /** Waits until one full drain has begun and ended after this call. */
    void waitForDrain()
    {
        const int target = drains.load() + 2;

        while (drains.load() < target)
            juce::Thread::sleep (1);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            queue.synchronize();
            ++drains;
            juce::Thread::sleep (1);
        }
    }

private:
    vf::ManualCallQueue& queue;
    std::atomic<int> drains{ 0 };
};

/** Records what a state tells its listeners, as readable lines. */
class RecordingStateListener : public Halvorn::PluginState::Listener
{
public:
    void stateChanged (juce::ValueTree state) override
    {
        events.push_back ("state");
        lastState = state;
    }

    void programChanged (int index, juce::ValueTree program) override
    {
        events.push_back ("program " + juce::String (index));
        lastProgram = program;
    }

    void currentProgramChanged (int program) override
    {
        events.push_back ("current " + juce::String (program));
    }

    void programMetadataChanged (int program, juce::String key, juce::String value) override
    {
        events.push_back ("metadata " + juce::String (program) + " " + key + " " + value);
    }

    std::vector<juce::String> events;
    juce::ValueTree lastState, lastProgram;
};
}
