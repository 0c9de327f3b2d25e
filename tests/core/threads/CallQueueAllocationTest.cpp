#include "AllocationCounter.h"
#include "core/threads/ManualCallQueue.h"
#include "core/parameters/Parameter.h"

#include <gtest/gtest.h>

namespace
{
using VelmoraTest::ScopedAllocationCounter;

struct NullListener : public Halvorn::ParameterListener
{
    void parameterChanged (int, float value) override
    {
        last = value;
    }

    float last = 0.0f;
};

// Enough rounds to exercise the recycled nodes more than once.
constexpr int rounds = 3;
constexpr int callsPerRound = 64;
}

TEST (CallQueueAllocation, WarmedUpAudioQueue_PostsAndDrainsSmallCallsWithoutAllocating)
{
    vf::ManualCallQueue audio ("Audio");
    Halvorn::Parameter parameter ("kOscMass", 0, audio, 0.0f);
    NullListener listener;
    int sum = 0;

    audio.synchronize();
    parameter.addListener (&listener, audio);

    auto oneRound = [&]
    {
        for (int i = 0; i < callsPerRound; ++i)
        {
            audio.queue ([&sum, i]
                         { sum += i; });
            parameter.setValue ((float) i); // stored now, listener notified through the queue
        }

        audio.synchronize();
    };

    {
        // The warm-up fills the node pool, which also shows that the counter sees allocations.
        const ScopedAllocationCounter counter;
        oneRound();
        EXPECT_GT (counter.count(), 0);
    }

    {
        const ScopedAllocationCounter counter;

        for (int r = 0; r < rounds; ++r)
            oneRound();

        EXPECT_EQ (counter.count(), 0);
    }

    EXPECT_EQ (listener.last, (float) (callsPerRound - 1));
    EXPECT_EQ (sum, (rounds + 1) * callsPerRound * (callsPerRound - 1) / 2);
}
