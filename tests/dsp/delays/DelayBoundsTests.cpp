/*
 * Drives the mod, feedback and stereo delays with rates, lengths and delays far outside their
 * range, and checks that the output stays finite, the units' invariants hold and prepared units do
 * not allocate. DelayUnits links the units to sources and loops it owns; a test optionally
 * prepares it, sets a rate and lengths, then runs blocks. Settings follow one another on the same
 * units, so each meets the state the last one left. The mod delay also gets a test of its own,
 * with a fresh unit for each delay.
 */
#include "AllocationCounter.h"
#include "dsp/DspTestUtils.h"
#include "dsp/delays/FeedbackDelay.h"
#include "dsp/mapping/Gain.h"
#include "dsp/delays/ModDelay.h"
#include "dsp/delays/StereoDelay.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace SPKit;
using namespace SPKitTest;
using VelmoraTest::ScopedAllocationCounter;

namespace
{
constexpr int kBlock = 256;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The ordinary rates come first, so the bad ones hit units already in use. 1e-30 is positive but
// gives less than one sample of line, and ten seconds at 1e30 Hz is more samples than an int can
// hold.
const float hostileRates[] = { 44100.0f, 192000.0f, 22050.0f, kNaN, kInf, -kInf, 0.0f, -48000.0f, 1.0e-30f, 1.0e30f };
// 255 is one below the shortest feedback delay of 256, 441001 one above the maximum at 44100 Hz,
// and 7680001 one above the maximum of 7680000 that an enormous rate gives.
const int hostileLengths[] = { INT_MAX, INT_MIN, -1, 0, 255, 441001, 1920000, 7680001 };
// A delay of 0 reads the current input, so -0.5 asks for a point half a sample ahead of it.
const float hostileDelays[] = { kNaN, kInf, -kInf, -1.0f, -0.5f, -441000.5f, 441000.0f, 441000.5f, 1.0e30f, -1.0e30f };

/** A sine with a fixed step per sample whatever rate it is given, so that hostile rates reach
    the delays but never the test signal. */
class FixedSine : public Base
{
public:
    explicit FixedSine (float stepPerSample)
        : step (stepPerSample)
    {
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            buffer[i] = std::sin (phase);
            // Wrapping at 2 pi keeps the phase small however long the run, so adding the step does
            // not lose precision.
            phase = std::fmod (phase + step, 6.2831853f);
        }
    }

private:
    float step;
    float phase = 0.0f;
};

/** One of each delay unit, linked as the voice links them; no source allocates while pulled. */
struct DelayUnits
{
    // The units point at members of this same object, so a copy of it would still pull from the
    // original's sources.
    DelayUnits()
    {
        modDelay.setInput (&modInput);
        modDelay.setDelayLengthInput (&modControl);
        feedbackDelay.setInput (&feedbackInput);
        feedbackDelay.setFeedbackLoop (&feedbackLoop, &feedbackLoop);
        // With the loop passing samples unchanged, an input of at most 1 can build up to no more
        // than 1 / (1 - 0.9) = 10, so a non-finite output cannot come from the feedback level.
        feedbackDelay.setFeedbackLevel (0.9f);

        for (int c = 0; c < 2; ++c)
        {
            stereoDelay.getChannel (c)->setInput (&stereoInputs[c]);
            stereoDelay.getChannel (c)->setFeedbackLoop (&stereoLoops[c], &stereoLoops[c]);
            stereoDelay.getChannel (c)->setFeedbackLevel (0.9f);
        }
    }

    void prepare (float maxRate)
    {
        feedbackDelay.prepare (maxRate);
        stereoDelay.prepare (maxRate);
    }

    void setSamplingRate (float hz)
    {
        modDelay.setSamplingRate (hz);
        feedbackDelay.setSamplingRate (hz);
        stereoDelay.getChannel (0)->setSamplingRate (hz);
        stereoDelay.getChannel (1)->setSamplingRate (hz);
    }

    void setLengths (int length)
    {
        // The mod delay is left out because its delay comes from modControl.
        feedbackDelay.setDelayLength (length);
        stereoDelay.getChannel (0)->setDelayLength (length);
        stereoDelay.getChannel (1)->setDelayLength (length);
    }

    /** Runs every unit for the given number of blocks; true when every output was finite. */
    bool run (int blocks)
    {
        bool finite = true;

        for (int b = 0; b < blocks; ++b)
        {
            for (Processor* unit : { (Processor*) &modDelay, (Processor*) &feedbackDelay,
                                     (Processor*) stereoDelay.getChannel (0), (Processor*) stereoDelay.getChannel (1) })
            {
                // The units share one block, so each output must be checked before the next unit
                // overwrites it. After a failure the check is skipped, but the units are still
                // pulled.
                unit->process (block, kBlock);
                finite = finite && allFinite (block, kBlock);
            }
        }

        return finite;
    }

    bool consistent() const
    {
        return modDelay.invariant() && feedbackDelay.invariant() && stereoDelay.invariant();
    }

    FixedSine modInput{ 0.06f }, feedbackInput{ 0.05f };
    FixedSine stereoInputs[2]{ FixedSine{ 0.03f }, FixedSine{ 0.04f } };
    SequenceSource modControl{ { 100.0f } };
    Gain feedbackLoop;
    Gain stereoLoops[2];
    ModDelay modDelay;
    FeedbackDelay feedbackDelay;
    StereoDelay stereoDelay;
    float block[kBlock]{};
};
}

TEST (DelayLines, PreparedUnitsNeverAllocateAcrossRateChangesAndLengths)
{
    const ScopedFlushToZero ftz;
    DelayUnits units;
    units.prepare (192000.0f);

    const ScopedAllocationCounter counter;

    for (const float rate : { 44100.0f, 192000.0f, 22050.0f })
    {
        units.setSamplingRate (rate);

        for (const int length : hostileLengths)
        {
            units.setLengths (length);
            units.run (2);
        }

        // The maximum follows the rate, so it is read again for each one: 441000 at 44100 Hz,
        // 220500 at 22050 Hz.
        units.setLengths (units.feedbackDelay.getMaxDelayLength());
        units.run (2);
    }

    EXPECT_EQ (counter.count(), 0);
}

TEST (DelayLines, UnpreparedUnitAllocatesItsLineOnRateChange)
{
    // Shows that the counter sees the allocation the prepared units avoid.
    FeedbackDelay unit;
    // Counting starts after the constructor, so only the rate change is measured.
    const ScopedAllocationCounter counter;
    unit.setSamplingRate (48000.0f);
    EXPECT_GT (counter.count(), 0);
    EXPECT_EQ (unit.getMaxDelayLength(), 480000);
}

TEST (DelayLines, HostileRatesAndLengthsKeepEveryAccessInsideTheLine)
{
    const ScopedFlushToZero ftz;

    for (const bool prepared : { true, false })
    {
        SCOPED_TRACE (prepared ? "prepared" : "not prepared");
        DelayUnits units;

        // 96000 Hz is below some of the rates that follow, so the prepared units also meet rates
        // their line was not sized for.
        if (prepared)
            units.prepare (96000.0f);

        for (const float rate : hostileRates)
        {
            SCOPED_TRACE (rate);
            units.setLengths (1000);
            units.setSamplingRate (rate);

            for (const int length : hostileLengths)
            {
                units.setLengths (length);
                EXPECT_TRUE (units.run (1)) << "length " << length;
                EXPECT_TRUE (units.consistent()) << "length " << length;
            }

            // The longest delays at every rate, and a rate change under a long delay.
            units.setLengths (INT_MAX);
            units.run (1);
            // At 44100 Hz the length INT_MAX is held at 441000; the drop to 22050 Hz lowers the
            // maximum to 220500, so the delay in use has to shrink with it.
            units.setSamplingRate (22050.0f);
            EXPECT_TRUE (units.run (1));
            EXPECT_TRUE (units.consistent());
        }
    }
}

TEST (DelayLines, ModDelayReadsInsideTheLineForAnyDelay)
{
    const ScopedFlushToZero ftz;

    for (const bool fromControl : { false, true })
    {
        for (const float delay : hostileDelays)
        {
            SCOPED_TRACE (std::string (fromControl ? "control " : "set ") + std::to_string (delay));
            FixedSine input (0.06f);
            SequenceSource control ({ delay });
            ModDelay unit;
            unit.setInput (&input);

            if (fromControl)
                unit.setDelayLengthInput (&control);
            else
                unit.setDelayLength (delay);

            // Past the clearing pass, at every write position the hostile delay can meet.
            std::vector<float> out (kBlock);
            bool finite = true;

            for (int done = 0; done < ModDelay::kLineLength + 4 * kBlock; done += kBlock)
            {
                // Setting the delay again before each block makes every block start from the
                // hostile value, whatever the previous one left behind.
                if (! fromControl)
                    unit.setDelayLength (delay);

                unit.process (out.data(), kBlock);
                finite = finite && allFinite (out);
            }

            EXPECT_TRUE (finite);
        }
    }
}
