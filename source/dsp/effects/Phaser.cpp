// Single-precision arithmetic in the phaser's own order of operations: results must stay bit-exact with
// the sound the presets were voiced with, so do not regroup the expressions.

#include "dsp/effects/Phaser.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

namespace
{
/** 2 pi in single precision. */
constexpr float kTwoPi = 6.2831855f;

/** The LFO table's length as a float, for position arithmetic. */
constexpr float kTableLength = (float) Phaser::lfoTableSize;

/** Sweep range of a new unit, in Hz. */
constexpr float kDefaultRangeMin = 440.0f;
constexpr float kDefaultRangeMax = 1600.0f;

/** LFO rate of a new unit, in Hz. */
constexpr float kDefaultRate = 0.5f;

/** The range ends are limited to half the rate. */
constexpr float kNyquistRatio = 0.5f;

/** The sweep spans 1.25 times the range's ratio in octaves, starting an octave above its low end. */
constexpr float kSweepSpan = 1.25f;

/** Lowest range end used for the sweep, in Hz: the sweep takes the logarithm of both ends, so an
    end at or below 0 would make the all-pass coefficient meaningless. */
constexpr float kMinimumRangeFrequency = 1.0f;

/** Largest feedback magnitude used. At 1 the loop gain reaches 1 where the four all-passes come
    back in phase (DC among them) and those frequencies grow without bound; 0.999 keeps their
    resonance at +60 dB, dying away within a fraction of a second. */
constexpr float kMaximumFeedback = 0.999f;

/** Brings an LFO position into [0, table length); anything non-finite restarts the cycle. Whole
    cycles are removed exactly, as repeated subtraction would, but in one step at any speed. */
float wrapPosition (float position)
{
    if (position >= kTableLength)
        position = std::fmod (position, kTableLength);
    else if (position < 0.0f)
        position = std::fmod (position, kTableLength) + kTableLength;

    return position >= 0.0f && position < kTableLength ? position : 0.0f;
}
}

Phaser::Phaser()
{
    // Entry i = ((1 + 3u)^2 - 1) / 15 with u = (1 + sin) / 2 over one cycle: 0 to 1, resting near
    // the low end for most of the cycle.
    for (int i = 0; i < lfoTableSize; ++i)
    {
        const float u = (1.0f + std::sin (kTwoPi * (float) i / kTableLength)) / 2.0f;
        const float w = 1.0f + 3.0f * u;
        lfoTable[i] = (w * w - 1.0f) / 15.0f;
    }

    rangeMin = std::min (kNyquistRatio * kDefaultSamplingRate, kDefaultRangeMin);
    setRangeMax (kDefaultRangeMax);
    setRate (kDefaultRate);
}

void Phaser::process (float* buffer, int n)
{
    if (auto* other = channelPair.getPartner())
    {
        if (channelPair.takePending (buffer, n))
            return;

        float* const otherBuffer = other->channelPair.getPendingBlock();
        Base::process (buffer, n);
        other->Base::process (otherBuffer, n);

        const BlockSettings mine = beginBlock (n);
        const BlockSettings theirs = other->beginBlock (n);

        // Both channels' memories in locals, so that they stay in registers while the buffers
        // are written; two independent chains of dependent steps overlap in time.
        static_assert (numStages == 4, "the loops below run four stages");
        float z0 = stages[0].state, z1 = stages[1].state, z2 = stages[2].state, z3 = stages[3].state;
        float last = lastOutput;
        float w0 = other->stages[0].state, w1 = other->stages[1].state, w2 = other->stages[2].state,
              w3 = other->stages[3].state;
        float otherLast = other->lastOutput;

        for (int i = 0; i < n; ++i)
        {
            buffer[i] = step (z0, z1, z2, z3, last, buffer[i], mine);
            otherBuffer[i] = step (w0, w1, w2, w3, otherLast, otherBuffer[i], theirs);
        }

        stages[0].state = z0;
        stages[1].state = z1;
        stages[2].state = z2;
        stages[3].state = z3;
        lastOutput = last;
        other->stages[0].state = w0;
        other->stages[1].state = w1;
        other->stages[2].state = w2;
        other->stages[3].state = w3;
        other->lastOutput = otherLast;
        other->channelPair.setPending();
        return;
    }

    Base::process (buffer, n);

    const BlockSettings settings = beginBlock (n);
    float z0 = stages[0].state, z1 = stages[1].state, z2 = stages[2].state, z3 = stages[3].state;
    float last = lastOutput;

    for (int i = 0; i < n; ++i)
        buffer[i] = step (z0, z1, z2, z3, last, buffer[i], settings);

    stages[0].state = z0;
    stages[1].state = z1;
    stages[2].state = z2;
    stages[3].state = z3;
    lastOutput = last;
}

void Phaser::advanceSweep (int n)
{
    lfoPosition = wrapPosition (lfoPosition + (float) n * lfoIncrement);
}

Phaser::BlockSettings Phaser::beginBlock (int n)
{
    // The LFO is read once per block, at its start.
    const float lfoValue = lfoTable[(int) lfoPosition];
    advanceSweep (n);

    const float a = sweepCoefficient (lfoValue);

    for (auto& stage : stages)
        stage.coefficient = a;

    float loopGain = feedback;

    if (! (loopGain <= kMaximumFeedback))
        loopGain = kMaximumFeedback;
    else if (loopGain < -kMaximumFeedback)
        loopGain = -kMaximumFeedback;

    return { a, loopGain, depth };
}

void Phaser::pairWith (Phaser& other)
{
    ChannelPair<Phaser>::pair (*this, other);
}

void Phaser::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    setRate (rate);
}

void Phaser::reset()
{
    bool finite = std::isfinite (lastOutput);

    for (const auto& stage : stages)
        finite = finite && std::isfinite (stage.state);

    if (finite)
        return;

    for (auto& stage : stages)
        stage.state = 0.0f;

    lastOutput = 0.0f;
}

void Phaser::setRange (float minHz, float maxHz)
{
    setRangeMin (minHz);
    setRangeMax (maxHz);
}

void Phaser::setRangeMin (float hz)
{
    rangeMin = std::min (kNyquistRatio * samplingRate, hz);
}

void Phaser::setRangeMax (float hz)
{
    rangeMax = std::min (kNyquistRatio * samplingRate, hz);
}

void Phaser::setRate (float hz)
{
    rate = hz;
    lfoIncrement = hz / samplingRate * kTableLength;
}

void Phaser::setFeedback (float newFeedback)
{
    feedback = newFeedback;
}

void Phaser::setDepth (float newDepth)
{
    depth = newDepth;
}

void Phaser::setPhaseOffset (float p)
{
    lfoPosition = wrapPosition (p * kTableLength / kTwoPi);
}

float Phaser::sweepCoefficient (float lfoValue) const
{
    const float low = rangeMin > kMinimumRangeFrequency ? rangeMin : kMinimumRangeFrequency;
    const float high = rangeMax > kMinimumRangeFrequency ? rangeMax : kMinimumRangeFrequency;

    // F = 2 low (high / low)^(1.25 t): 880 Hz to about 4420 Hz with the default range.
    const float sweepFrequency = std::exp (std::log (2.0f * low) + kSweepSpan * lfoValue * std::log (high / low));
    const float x = sweepFrequency / (kNyquistRatio * samplingRate);
    return (1.0f - x) / (1.0f + x);
}

}
