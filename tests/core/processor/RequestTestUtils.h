#pragma once

#include "core/processor/VelmoraAudioProcessor.h"
#include "core/state/StateTreeIds.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <thread>

namespace VelmoraTest
{
/** Returns once the processor's "Worker" thread has run every call queued before this one
    and ended that round: the trees the audio thread let go of have been freed, and the call
    queue's nodes, the one that carried this call included, are back in its pool. */
inline void waitForWorker (Halvorn::VelmoraAudioProcessor& processor)
{
    std::atomic<bool> reached{ false };
    processor.workerQueue.call ([&reached]
                                { reached = true; });

    while (! reached || processor.workerQueue.isBeingSynchronized())
        std::this_thread::yield();
}

/** A copy of program with a few learnt controllers, as the program clipboard may hold one. */
inline juce::ValueTree withLearntControllers (juce::ValueTree program)
{
    namespace ids = Halvorn::StateTreeIds;
    auto controllers = program.getChildWithName (ids::midi).getChildWithName (ids::controllers);

    for (int source = 20; source < 24; ++source)
    {
        juce::ValueTree learnt (ids::controller, { { ids::tag, source } });

        for (int parameter = source; parameter < source + 3; ++parameter)
            learnt.appendChild (juce::ValueTree (ids::entry, { { ids::tag, parameter }, { ids::min, 0.0 }, { ids::max, 1.0 } }), nullptr);

        controllers.appendChild (learnt, nullptr);
    }

    return program;
}
} // namespace VelmoraTest
