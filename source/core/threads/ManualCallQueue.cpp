#include "core/threads/ManualCallQueue.h"

namespace vf
{
ManualCallQueue::ManualCallQueue (const juce::String& queueName)
    : CallQueue (queueName)
{
}

ManualCallQueue::~ManualCallQueue()
{
    if (! isClosed())
        close();
}

bool ManualCallQueue::synchronize()
{
    return CallQueue::synchronize();
}

void ManualCallQueue::close()
{
    markClosed();
    CallQueue::synchronize();
}

}
