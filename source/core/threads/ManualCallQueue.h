#pragma once

#include "core/threads/CallQueue.h"

namespace vf
{
/** A call queue drained only when its owner asks: the audio thread drains "Audio" at the
    start of every block with synchronize(). */
class ManualCallQueue : public CallQueue
{
public:
    /** Creates the queue; it belongs to no thread until the first synchronize(). */
    explicit ManualCallQueue (const juce::String& queueName);

    /** Runs close() if it has not run yet. */
    ~ManualCallQueue() override;

    /** Makes the calling thread the owner and runs every queued call, including those
        appended meanwhile; returns at once when re-entered from one of those calls.
        Returns true when at least one call ran. */
    bool synchronize();

    /** Runs every queued call on the calling thread on behalf of the owner, which stays
        the owner; the caller keeps the owner from draining meanwhile. Returns true when at
        least one call ran. */
    bool synchronizeForOwner();

    /** Marks the queue closed and drains it once more on the calling thread. */
    void close();

private:
    void signal() override
    {
    }

    JUCE_DECLARE_NON_COPYABLE (ManualCallQueue)
};

}
