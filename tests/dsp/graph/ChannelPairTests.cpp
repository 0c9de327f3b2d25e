// Paired channels must give exactly the samples each filter gives alone: the same random inputs,
// control streams and setting changes run through two lone filters and through a pair, and every
// sample is compared bit for bit.

#include "dsp/DspTestUtils.h"
#include "dsp/filters/BiQuad.h"
#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/InputAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using namespace SPKit;

namespace
{
constexpr float kRate = 48000.0f;
// About one block in twenty brings a setting change, so 4000 blocks give around 200 changes in
// each run.
constexpr int kBlocks = 4000;

using Random = SPKitTest::LcgRandom;

/** Control values from a generator, each held for a while; equal streams for equal seeds. */
class HeldSteps : public Base
{
public:
    HeldSteps (float lowest, float highest, uint32_t seed)
        : low (lowest)
        , high (highest)
        , random{ seed }
    {
    }

    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            // The count before the decrement decides, so a value lasts held + 1 samples: a draw of
            // 3 gives 4 samples, a draw of 0 gives one, and the longest hold is 40. held starts at
            // 0, so the first sample draws. As the state outlives the call, the stream is the same
            // however it is cut into blocks.
            if (held-- <= 0)
            {
                value = random.uniform (low, high);
                held = random.below (40);
            }

            buffer[i] = value;
        }
    }

private:
    float low, high;
    Random random;
    float value = 0.0f;
    int held = 0;
};

/** One channel: its input, its control stream and the filter. */
template <typename Filter>
struct Channel
{
    // The filter is linked to its sibling source by address, so a channel must stay where it was
    // built. The arrays in countDifferences build each element in place from its braces, which
    // also needs this constructor to stay non-explicit. The control stream is linked later, and
    // only for controlled runs.
    Channel (float controlLow, float controlHigh, uint32_t seed)
        : control (controlLow, controlHigh, seed)
    {
        filter.setInput (&source);
        filter.setSamplingRate (kRate);
    }

    InputAdapter source;
    HeldSteps control;
    Filter filter;
};

/** Runs lone and paired channels side by side under the same random settings; returns the
    number of samples that differ. */
template <typename Filter>
int countDifferences (float controlLow, float controlHigh, bool controlled,
                      const std::function<void (Filter&, Random&)>& change)
{
    // Lone and paired channels use equal seeds and so get equal control streams, while seeds 3 and
    // 5 keep the two channels apart: control values swapped between the halves of a pair would
    // show up as differences.
    Channel<Filter> lone[2] = { { controlLow, controlHigh, 3 }, { controlLow, controlHigh, 5 } };
    Channel<Filter> paired[2] = { { controlLow, controlHigh, 3 }, { controlLow, controlHigh, 5 } };
    paired[0].filter.pairWith (paired[1].filter);

    if (controlled)
        for (auto* c : { &lone[0], &lone[1], &paired[0], &paired[1] })
            c->filter.setControlInput (&c->control);

    Random random{ 7 };
    std::vector<float> in[2], out ((size_t) kMaxBlockSize), pairedOut ((size_t) kMaxBlockSize);
    int differences = 0;

    for (int block = 0; block < kBlocks; ++block)
    {
        // below (m) gives 0 to m - 1, so a block has 1 to kMaxBlockSize samples and is never
        // empty.
        const int n = 1 + random.below (kMaxBlockSize);

        SPKitTest::feedRandomStereoBlock (random, in, n, lone, paired);

        if (random.uniform (0.0f, 1.0f) < 0.05f)
        {
            const int ch = random.below (2);
            // The copy is taken before the first change draws anything, so both filters get the
            // same new setting. Only one channel changes, which leaves the two halves of the pair
            // with different settings.
            Random copy = random;
            change (lone[ch].filter, random);
            change (paired[ch].filter, copy);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            lone[ch].filter.process (out.data(), n);
            paired[ch].filter.process (pairedOut.data(), n);
            // A block adds at most 1 per channel, however many of its samples differ. Comparing
            // bytes also tells -0 from +0, which == would let pass.
            differences += std::memcmp (out.data(), pairedOut.data(), sizeof (float) * (size_t) n) != 0 ? 1 : 0;
        }
    }

    return differences;
}
} // namespace

TEST (ChannelPair, PairedFiltersGiveTheSamplesOfLoneOnes)
{
    const SPKitTest::ScopedFlushToZero ftz;

    // A change function may draw only from r and keep no state of its own: it runs twice per
    // change, on the lone filter and on the paired one, and must do the same both times.
    auto resonantChange = [] (ResonantLowPass& f, Random& r)
    {
        if (r.below (2) == 0)
            f.setResonance (r.uniform (0.0f, 1.0f));
        else
            f.setCutOff (r.uniform (20.0f, 20000.0f));
    };

    auto chamberlinChange = [] (ChamberlinFilter& f, Random& r)
    {
        if (r.below (2) == 0)
            f.setResonance (r.uniform (0.0f, 1.0f));
        else
            f.setCutOff (r.uniform (20.0f, 20000.0f));
    };

    // Shelves at extreme gains low down fall back to double precision for a while.
    auto biQuadChange = [] (BiQuad& f, Random& r)
    {
        switch (r.below (4))
        {
            case 0:
                f.setType (r.below (7));
                break;
            case 1:
                // About half of the frequency changes go to exactly 20 Hz, so very low filters
                // meet the large gains from setGain often.
                f.setFrequency (r.below (2) == 0 ? 20.0f : r.uniform (20.0f, 20000.0f));
                break;
            case 2:
                f.setQ (r.uniform (0.0f, 1.0f));
                break;
            default:
                f.setGain (r.uniform (-60.0f, 60.0f));
                break;
        }
    };

    for (const bool controlled : { false, true })
    {
        SCOPED_TRACE (controlled ? "with control input" : "fixed");
        EXPECT_EQ (countDifferences<ResonantLowPass> (20.0f, 20000.0f, controlled, resonantChange), 0);
        EXPECT_EQ (countDifferences<ChamberlinHighPass> (20.0f, 20000.0f, controlled,
                                                         [&] (ChamberlinHighPass& f, Random& r)
                                                         { chamberlinChange (f, r); }),
                   0);
        EXPECT_EQ (countDifferences<ChamberlinBandPass> (20.0f, 20000.0f, controlled,
                                                         [&] (ChamberlinBandPass& f, Random& r)
                                                         { chamberlinChange (f, r); }),
                   0);
        EXPECT_EQ (countDifferences<BiQuad> (-60.0f, 60.0f, controlled, biQuadChange), 0);
    }
}

namespace
{
/** One channel of a resonant low-pass feeding a state-variable filter. */
template <typename StateVariable>
struct Cascade
{
    // Each channel uses up two seeds: 3 gives the streams 3 and 4, and 5 gives 5 and 6. Seeds
    // passed for two channels must therefore lie at least two apart, or two of the streams would
    // be the same.
    Cascade (uint32_t seed)
        : lowPassControl (20.0f, 20000.0f, seed)
        , control (20.0f, 20000.0f, seed + 1)
    {
        lowPass.setInput (&source);
        filter.setInput (&lowPass);
        // Only the last filter is given the rate here; the low-pass gets it over the link, from
        // consumer to producer.
        filter.setSamplingRate (kRate);
    }

    InputAdapter source;
    HeldSteps lowPassControl, control;
    ResonantLowPass lowPass;
    StateVariable filter;
};

/** Runs lone cascades and both channels' cascades in one loop side by side under the same random
    settings; returns the number of blocks that differ. */
template <typename StateVariable>
int countCascadeDifferences (bool controlled)
{
    Cascade<StateVariable> lone[2] = { { 3 }, { 5 } };
    Cascade<StateVariable> fused[2] = { { 3 }, { 5 } };
    fused[0].lowPass.pairWith (fused[1].lowPass);
    fused[0].filter.pairWith (fused[1].filter);

    if (controlled)
    {
        for (auto* c : { &lone[0], &lone[1], &fused[0], &fused[1] })
        {
            c->lowPass.setCutOffInput (&c->lowPassControl);
            c->filter.setCutOffInput (&c->control);
        }
    }

    // Called once, on channel 0 only, after both pairs and the control inputs are in place.
    fused[0].filter.runWithLowPassInputs (fused[0].lowPass);

    Random random{ 11 };
    std::vector<float> in[2], out ((size_t) kMaxBlockSize), fusedOut ((size_t) kMaxBlockSize);
    int differences = 0;

    for (int block = 0; block < kBlocks; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        SPKitTest::feedRandomStereoBlock (random, in, n, lone, fused);

        if (random.uniform (0.0f, 1.0f) < 0.05f)
        {
            const int ch = random.below (2);
            const bool onLowPass = random.below (2) == 0;
            const bool resonance = random.below (2) == 0;
            // Everything is drawn before the loop over the two cascades, so both get the same
            // value and the generator need not be copied as in countDifferences.
            const float value = resonance ? random.uniform (0.0f, 1.0f) : random.uniform (20.0f, 20000.0f);

            for (auto* c : { &lone[ch], &fused[ch] })
            {
                if (onLowPass)
                    resonance ? c->lowPass.setResonance (value) : c->lowPass.setCutOff (value);
                else
                    resonance ? c->filter.setResonance (value) : c->filter.setCutOff (value);
            }
        }

        // Other update intervals, including 0 (a single control sample, then none), now and then.
        if (controlled && random.uniform (0.0f, 1.0f) < 0.02f)
        {
            const int ch = random.below (2);
            const bool onLowPass = random.below (2) == 0;
            // Intervals run from 0 to 11. Fixed runs skip these draws, so their random sequence
            // differs from that of controlled runs; that does not matter, as each run compares
            // only its own cascades.
            const int interval = random.below (12);

            for (auto* c : { &lone[ch], &fused[ch] })
                onLowPass ? c->lowPass.setUpdateInterval (interval) : c->filter.setUpdateInterval (interval);
        }

        // Either channel may be pulled first.
        const int first = random.below (2);

        // A first of 1 gives the order 1, 0. Both channels are pulled with the same n in every
        // block, so neither gets ahead of the other by more than one block.
        for (const int ch : { first, 1 - first })
        {
            lone[ch].filter.process (out.data(), n);
            fused[ch].filter.process (fusedOut.data(), n);
            differences += std::memcmp (out.data(), fusedOut.data(), sizeof (float) * (size_t) n) != 0 ? 1 : 0;
        }
    }

    return differences;
}
} // namespace

TEST (ChannelPair, LowPassAndStateVariablePairsInOneLoopGiveTheSamplesOfLoneFilters)
{
    const SPKitTest::ScopedFlushToZero ftz;

    for (const bool controlled : { false, true })
    {
        SCOPED_TRACE (controlled ? "with control inputs" : "fixed");
        EXPECT_EQ (countCascadeDifferences<ChamberlinHighPass> (controlled), 0);
        EXPECT_EQ (countCascadeDifferences<ChamberlinBandPass> (controlled), 0);
    }
}
