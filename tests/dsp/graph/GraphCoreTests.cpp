/*
 * Wires small graphs from test sources and the units under test, pulls blocks through them and
 * checks the samples that come out and what the sources recorded. Calling process on a unit makes
 * it pull its producers, so samples flow from producer to consumer, while sampling rates travel
 * the other way when a link is made or a rate is set. A control link runs at an eighth of the
 * audio rate, which is where the factor 8 in the expected numbers comes from. Links are made by
 * address, so a source must live as long as a unit still pulls it.
 */
#include "dsp/graph/Add.h"
#include "dsp/graph/ControlAdapter.h"
#include "dsp/graph/Controlled.h"
#include "dsp/DspTestUtils.h"
#include "dsp/graph/InputAdapter.h"
#include "dsp/graph/Mux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
/** A controlled unit that shows its control values and its counter rule. */
class ControlProbe : public Controlled
{
public:
    using Controlled::getControlValues;
    using Controlled::isControlSample;
};

// Returns a copy of the control values of this pull, since a later process call may write over
// them. n may be 0, which still calls process and gives an empty result.
std::vector<float> pullControl (ControlProbe& unit, int n)
{
    std::vector<float> signal ((size_t) n, 0.0f);
    unit.process (signal.data(), n);
    return { unit.getControlValues(), unit.getControlValues() + n };
}

// rampValues (3) gives 1, 2, 3. The values are distinct and none is 0, so a skipped, repeated or
// silent sample shows.
std::vector<float> rampValues (int count)
{
    std::vector<float> values ((size_t) count);
    std::iota (values.begin(), values.end(), 1.0f);
    return values;
}
}

TEST (Controlled, InterpolatesFromZeroOverTheFirstSegmentThenHoldsTheValue)
{
    ConstantSource audio (0.25f);
    ConstantSource control (1.0f);
    ControlProbe unit;
    unit.setInput (&audio);
    unit.setControlInput (&control);

    std::vector<float> signal (16, 0.0f);
    unit.process (signal.data(), 16);

    EXPECT_EQ (control.pullSizes, std::vector<int>{ 2 });
    EXPECT_EQ (signal, std::vector<float> (16, 0.25f)) << "the audio passes unchanged";

    // The ramp starts at 0 and reaches the first control value only at sample 8; sample 7 is
    // 0.875. The second segment runs from 1 to 1 and so stays flat.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (unit.getControlValues()[i], 0.125f * (float) i) << "sample " << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_FLOAT_EQ (unit.getControlValues()[i], 1.0f) << "sample " << i;
}

TEST (Controlled, RampContinuesAcrossPullsOfAnySize)
{
    struct Case
    {
        std::vector<int> pulls;
        std::vector<int> expectedControlPulls;
    };

    // A control sample is fetched when a pull covers a multiple of 8, counted over all pulls so
    // far. With 3, 7, 1, 13 the pulls cover samples 0-2, 3-9, 10 and 11-23, which contain 0, 8,
    // nothing and 16, hence 1, 1, 0, 1. A pull without a new segment still asks the producer for 0
    // samples.
    const Case cases[] = {
        { { 5, 5 }, { 1, 1 } },
        { { 5, 5, 6 }, { 1, 1, 0 } },
        { { 3, 7, 1, 13 }, { 1, 1, 0, 1 } },
        { { 8, 8, 8, 8 }, { 1, 1, 1, 1 } },
        { { 0, 12, 20 }, { 0, 2, 2 } },
    };

    for (const auto& c : cases)
    {
        const int total = std::accumulate (c.pulls.begin(), c.pulls.end(), 0);

        SequenceSource referenceControl (rampValues (64));
        ConstantSource referenceAudio;
        ControlProbe reference;
        reference.setInput (&referenceAudio);
        reference.setControlInput (&referenceControl);
        // The whole length in one pull is the reference. The shorter pulls must join to exactly
        // the same values, so a ramp may not depend on where a pull ends.
        const auto expected = pullControl (reference, total);

        SequenceSource control (rampValues (64));
        ConstantSource countedControl;
        ConstantSource audio;
        ControlProbe unit;
        unit.setInput (&audio);
        unit.setControlInput (&control);

        std::vector<float> joined;
        for (int n : c.pulls)
        {
            const auto part = pullControl (unit, n);
            joined.insert (joined.end(), part.begin(), part.end());
        }

        EXPECT_EQ (joined, expected) << "pulls starting with " << c.pulls.front();

        // The same pulls against a counting producer give the number of control samples per pull.
        ControlProbe counted;
        counted.setInput (&audio);
        counted.setControlInput (&countedControl);
        for (int n : c.pulls)
            pullControl (counted, n);
        EXPECT_EQ (countedControl.pullSizes, c.expectedControlPulls) << "pulls starting with " << c.pulls.front();
    }
}

TEST (Controlled, WithoutControlInputLeavesControlValuesUntouched)
{
    ConstantSource audio (1.0f);
    ControlProbe unit;
    unit.setInput (&audio);

    const auto values = pullControl (unit, 32);

    EXPECT_EQ (values, std::vector<float> (32, kUnsetControlValue));
}

TEST (Controlled, CounterAppliesAValueEveryIntervalAcrossPulls)
{
    ControlProbe unit;
    std::vector<int> applied;

    // isControlSample moves the counter on with each call, so it must be called exactly once per
    // sample.
    for (int i = 0; i < 20; ++i)
        if (unit.isControlSample())
            applied.push_back (i);

    EXPECT_EQ (applied, (std::vector<int>{ 0, 8, 16 }));

    unit.setUpdateInterval (4);
    applied.clear();
    // The last value came at 16, four samples before this loop begins, so index 0 here is already
    // due at the new interval of 4.
    for (int i = 0; i < 9; ++i)
        if (unit.isControlSample())
            applied.push_back (i);

    EXPECT_EQ (applied, (std::vector<int>{ 0, 4, 8 })) << "a new interval applies at the next sample";
}

TEST (Linking, RatesFlowFromConsumerToProducer)
{
    ConstantSource audio;
    ConstantSource control;
    ConstantSource adapted;
    Controlled unit;
    ControlAdapter adapter;

    // The rate is set before the links are made, so linking itself must pass it on: 48000 to the
    // audio producer and 48000 / 8 = 6000 to the control producer.
    unit.setSamplingRate (48000.0f);
    unit.setInput (&audio);
    unit.setControlInput (&control);

    EXPECT_EQ (audio.getSamplingRate(), 48000.0f);
    EXPECT_EQ (control.getSamplingRate(), 6000.0f);
    EXPECT_EQ (audio.consumers, std::vector<Processor*>{ &unit });
    EXPECT_EQ (control.consumers, std::vector<Processor*>{ &unit });

    // A rate change reaches producers already linked, and an adapter on a control link runs its
    // producer at the audio rate again.
    unit.setControlInput (&adapter);
    adapter.setInput (&adapted);
    // A plain producer on the control link would now run at 96000 / 8 = 12000. The adapter takes
    // eight samples for each one it gives, so it and its producer run at 96000.
    unit.setSamplingRate (96000.0f);

    EXPECT_EQ (audio.getSamplingRate(), 96000.0f);
    EXPECT_EQ (adapter.getSamplingRate(), 96000.0f);
    EXPECT_EQ (adapted.getSamplingRate(), 96000.0f);
}

TEST (Linking, NullClearsTheLinkWithoutTellingTheProducer)
{
    ConstantSource audio (3.0f);
    Controlled unit;
    unit.setInput (&audio);
    unit.setInput (nullptr);

    EXPECT_EQ (unit.getInput(), nullptr);
    // The producer still lists its one consumer: clearing a link changes only the consumer's side.
    EXPECT_EQ (audio.consumers.size(), 1u);

    float signal[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    unit.process (signal, 4);
    EXPECT_EQ (signal[3], 0.0f) << "a unit without input reads silence";
}

TEST (Add, EmptySumIsZeroAndEmptyProductIsOne)
{
    Add add;
    Mul mul;
    // The buffers start at 5 to show that process overwrites them and does not add to what they
    // hold.
    float sum[8] = { 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f };
    float product[8] = { 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f };

    add.process (sum, 8);
    mul.process (product, 8);

    EXPECT_EQ (std::vector<float> (sum, sum + 8), std::vector<float> (8, 0.0f));
    EXPECT_EQ (std::vector<float> (product, product + 8), std::vector<float> (8, 1.0f));
}

TEST (Add, SumsAndMultipliesEveryInput)
{
    ConstantSource a (2.0f), b (3.0f), c (-0.5f);
    Add add;
    Mul mul;

    for (auto* p : { &a, &b, &c })
    {
        add.addInput (p);
        mul.addInput (p);
    }

    float sum[4], product[4];
    add.process (sum, 4);
    mul.process (product, 4);

    EXPECT_EQ (sum[3], 4.5f);
    EXPECT_EQ (product[3], -3.0f);
    EXPECT_EQ (a.pullSizes, (std::vector<int>{ 4, 4 }));
}

TEST (Add, FlushesDenormalsAndNegativeZeroLikeAPlainSumAndProduct)
{
    // Both start from a constant (0 for the sum, 1 for the product), and adding or multiplying it
    // is not a no-op: -0 + 0 is +0, and while denormals are flushed 1 * x and 0 + x turn a
    // denormal into 0.
    const float denormal = std::numeric_limits<float>::denorm_min() * 8.0f;

    struct Case
    {
        bool product;
        std::vector<float> inputs;
        float expected;
    };

    const Case cases[] = {
        { false, { -0.0f }, 0.0f },
        { false, { denormal }, 0.0f },
        { false, { -0.0f, -0.0f }, 0.0f },
        { false, { denormal, -0.0f }, 0.0f },
        { true, { denormal }, 0.0f },
        { true, { -denormal }, -0.0f },
        { true, { denormal, 2.0f }, 0.0f },
        { true, { -denormal, 2.0f, 3.0f }, -0.0f },
    };

    // Must come after the denormal and the cases are computed: with flushing on, denorm_min times
    // 8 could itself become 0, and the cases would test plain zeros.
    const ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        // The units are given plain pointers, so the sources sit behind unique_ptr and keep their
        // addresses while the vector grows.
        std::vector<std::unique_ptr<ConstantSource>> sources;
        Add add;
        Mul mul;
        Add& unit = c.product ? mul : add;

        for (float value : c.inputs)
        {
            sources.push_back (std::make_unique<ConstantSource> (value));
            unit.addInput (sources.back().get());
        }

        float out[6] = {};
        unit.process (out, 6);

        // -0 == 0 is true, so the sign bit has to be compared as well.
        for (float sample : out)
            EXPECT_TRUE (std::signbit (sample) == std::signbit (c.expected) && sample == c.expected)
                << (c.product ? "product" : "sum") << " of " << c.inputs.size() << " inputs gives " << sample;
    }
}

TEST (Add, RemovingMovesTheLastInputIntoTheGap)
{
    struct Case
    {
        int removeIndex; // 3 names a unit that is not an input
        std::vector<int> expectedOrder;
    };

    // With inputs 0, 1, 2, removing 0 puts input 2 into the first place and gives 2, 1. Removing
    // the last one moves nothing, and a unit that is not an input leaves the list as it was.
    const Case cases[] = {
        { 0, { 2, 1 } },
        { 1, { 0, 2 } },
        { 2, { 0, 1 } },
        { 3, { 0, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        std::vector<const ConstantSource*> log;
        ConstantSource units[4] = { ConstantSource (0.0f, &log), ConstantSource (0.0f, &log), ConstantSource (0.0f, &log), ConstantSource (0.0f, &log) };
        Add add;
        for (int i = 0; i < 3; ++i)
            add.addInput (&units[i]);

        add.removeInput (&units[c.removeIndex]);

        float out[2];
        add.process (out, 2);

        std::vector<int> order;
        for (auto* unit : log)
            order.push_back ((int) (unit - units));

        EXPECT_EQ (order, c.expectedOrder) << "removing " << c.removeIndex;
        EXPECT_EQ (add.getInputCount(), (int) c.expectedOrder.size());
    }
}

TEST (Add, RateChangeSkipsInputsAlreadyAtTheRate)
{
    ConstantSource atRate, other;
    atRate.setSamplingRate (48000.0f);
    Add add;
    add.addInput (&atRate);
    add.addInput (&other);
    add.setSamplingRate (48000.0f);
    // Counted after the first setSamplingRate, so only the second call, at an unchanged rate, is
    // under test.
    const int callsBefore = atRate.rateCallCount;

    add.setSamplingRate (48000.0f);

    EXPECT_EQ (atRate.rateCallCount, callsBefore);
    EXPECT_EQ (other.getSamplingRate(), 48000.0f);
}

TEST (Mux, WithOneConsumerIsAWire)
{
    SequenceSource producer (rampValues (32));
    ConstantSource consumer;
    Mux mux;
    mux.setInput (&producer);
    mux.setOutput (&consumer);

    float first[4], second[4];
    mux.process (first, 4);
    mux.process (second, 4);

    EXPECT_EQ (first[0], 1.0f);
    EXPECT_EQ (second[0], 5.0f);
}

TEST (Mux, RunsItsProducerOncePerCycleOfConsumers)
{
    ConstantSource counter (0.5f);
    SineSource sine (1000.0);
    Add sum; // the counting producer and the sine, so each cycle's block differs
    sum.addInput (&counter);
    sum.addInput (&sine);

    ConstantSource consumers[3];
    Mux mux;
    mux.setInput (&sum);
    for (auto& consumer : consumers)
        mux.setOutput (&consumer);

    // The test itself makes the three calls that the consumers would make. The first call of a
    // cycle runs the producer and the next two repeat its block; running it again would move the
    // sine on, and the blocks would differ.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        std::vector<float> blocks[3];
        for (auto& block : blocks)
        {
            block.resize (64);
            mux.process (block.data(), 64);
        }

        EXPECT_EQ (counter.pullCount, cycle + 1);
        EXPECT_EQ (blocks[1], blocks[0]);
        EXPECT_EQ (blocks[2], blocks[0]);
    }

    EXPECT_EQ (mux.getOutputCount(), 3);
    // Null takes one consumer off the count instead of adding one.
    mux.setOutput (nullptr);
    EXPECT_EQ (mux.getOutputCount(), 2);
}

TEST (ControlAdapter, KeepsEveryEighthSampleOfItsProducer)
{
    SequenceSource producer (rampValues (64));
    ControlAdapter adapter;
    adapter.setInput (&producer);

    float out[4];
    adapter.process (out, 4);

    // Four samples out take 4 * 8 = 32 in, although the last one kept sits at index 24: the rest
    // of its group of eight is used up too.
    EXPECT_EQ (producer.position, 32u);
    EXPECT_EQ (std::vector<float> (out, out + 4), (std::vector<float>{ 1.0f, 9.0f, 17.0f, 25.0f }));
}

TEST (InputAdapter, HandsOutHeldSamplesAndSilenceBeyondThem)
{
    const float held[6] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f };
    InputAdapter adapter;
    adapter.setSource (held, 6);

    float first[4], second[4];
    adapter.process (first, 4);
    adapter.process (second, 4);

    EXPECT_EQ (std::vector<float> (first, first + 4), (std::vector<float>{ 1.0f, 2.0f, 3.0f, 4.0f }));
    // The second pull finds two samples left and fills the rest with 0; it does not start over.
    EXPECT_EQ (std::vector<float> (second, second + 4), (std::vector<float>{ 5.0f, 6.0f, 0.0f, 0.0f }));
}

TEST (Buffered, WorkBufferIsAlignedAndZeroed)
{
    struct Probe : Buffered
    {
        const float* data() const
        {
            return buffer;
        }
    };

    Probe unit;
    for (int n : { 256, 1000, 3 })
    {
        // A new unit already has 256 samples, so the first round checks the buffer as built and
        // the next two check it after growing and shrinking.
        if (n != 256)
            unit.setBufferSize (n);

        EXPECT_EQ (unit.getBufferSize(), n);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (unit.data()) % kBufferAlignment, 0u);
        EXPECT_EQ (std::vector<float> (unit.data(), unit.data() + n), std::vector<float> ((size_t) n, 0.0f));
    }
}

TEST (ClassTree, AUnitBothControlledAndBufferedHasOneInputAndOneRate)
{
    // As an oscillator with a work buffer and a frequency input is built.
    struct ControlledAndBuffered : public virtual Controlled, public virtual Buffered
    {
    };

    ConstantSource audio, control;
    ControlledAndBuffered unit;
    unit.setInput (&audio);
    unit.setControlInput (&control);
    unit.setSamplingRate (48000.0f);

    // This conversion compiles only while the unit has a single Processor base; two would make it
    // ambiguous.
    Processor& asProcessor = unit;
    EXPECT_EQ (asProcessor.getInput(), &audio);
    EXPECT_EQ (static_cast<Buffered&> (unit).getSamplingRate(), 48000.0f);
    EXPECT_EQ (control.getSamplingRate(), 6000.0f);
    EXPECT_EQ (unit.getBufferSize(), kMaxBlockSize);
}
