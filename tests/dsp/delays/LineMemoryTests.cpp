#include "AllocationCounter.h"
#include "dsp/DspTestUtils.h"
#include "dsp/delays/FeedbackDelay.h"
#include "dsp/delays/ModDelay.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

using namespace SPKit;
using namespace SPKitTest;
using VelmoraTest::ScopedAllocationCounter;

namespace
{
constexpr int kBlock = 256;

long pageFaultsOfThisThread()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/** A constant input, so every sample the unit writes is known. */
class Constant : public Base
{
public:
    void process (float* buffer, int n) override
    {
        std::fill (buffer, buffer + n, 0.5f);
    }
};

/** Page faults taken while the unit runs once through its whole line. */
template <class Unit>
long pageFaultsOfOneLap (Unit& unit, int lineLength)
{
    std::vector<float> block (kBlock);
    const long before = pageFaultsOfThisThread();

    for (int done = 0; done < lineLength; done += kBlock)
        unit.process (block.data(), kBlock);

    return pageFaultsOfThisThread() - before;
}
}

// The lines are brought into memory in set-up, so the audio thread never faults their pages
// in, however long the line.
TEST (LineMemory, PreparedLinesAreInMemoryBeforeTheFirstBlock)
{
    const ScopedFlushToZero ftz;
    Constant input;

    for (const float rate : { 44100.0f, 192000.0f })
    {
        FeedbackDelay delay;
        delay.setInput (&input);
        delay.prepare (rate);
        delay.setSamplingRate (rate);
        delay.setDelayLength (delay.getMaxDelayLength());
        EXPECT_LT (pageFaultsOfOneLap (delay, delay.getMaxDelayLength()), 8) << rate << " Hz";
    }

    ModDelay modDelay;
    modDelay.setInput (&input);
    modDelay.setDelayLength (1000.0f);
    EXPECT_LT (pageFaultsOfOneLap (modDelay, ModDelay::kLineLength), 8);
}

// A unit sized before its rate is known keeps its line out of memory until it is prepared,
// and from then on no rate change allocates.
TEST (LineMemory, ReservedUnitsAllocateNothingOnRateChanges)
{
    FeedbackDelay delay;
    delay.reserve (96000.0f);

    {
        const ScopedAllocationCounter counter;

        for (const float rate : { 48000.0f, 96000.0f, 44100.0f })
            delay.setSamplingRate (rate);

        delay.prepare (96000.0f);
        EXPECT_EQ (counter.count(), 0);
    }

    EXPECT_EQ (delay.getMaxDelayLength(), 441000);
    EXPECT_TRUE (delay.invariant());
}
