/*
 * Opens the base queue's protected drains to outside callers, with one last drain on closing.
 */
#include "core/threads/ManualCallQueue.h"

namespace vf
{
ManualCallQueue::ManualCallQueue (const juce::String& queueName)
    : CallQueue (queueName)
{
}

ManualCallQueue::~ManualCallQueue()
{
    // Leftover calls must run here, because the base destructor destroys them unrun.
    if (! isClosed())
        close();
}

bool ManualCallQueue::synchronize()
{
    return CallQueue::synchronize();
}

bool ManualCallQueue::synchronizeForOwner()
{
    return CallQueue::synchronizeForOwner();
}

void ManualCallQueue::close()
{
    markClosed();
    CallQueue::synchronize();
}

}
