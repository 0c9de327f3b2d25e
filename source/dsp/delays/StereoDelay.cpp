#include "dsp/delays/StereoDelay.h"

#include "dsp/delays/DelayStretches.h"

#include <algorithm>
#include <cassert>

namespace SPKit
{

StereoDelay::Channel::Channel (StereoDelay& ownerToUse, int index)
    : owner (ownerToUse)
    , channelIndex (index)
{
}

void StereoDelay::Channel::process (float* output, int n)
{
    owner.process (output, n, channelIndex);
}

void StereoDelay::Channel::reset()
{
    FeedbackDelay::reset();
    std::fill (buffer, buffer + size, 0.0f);
}

StereoDelay::StereoDelay()
    : channel0 (*this, 0)
    , channel1 (*this, 1)
{
    channel0.setDelayLength (kInitialDelayLength);
    channel1.setDelayLength (kInitialDelayLength);
    reset();
}

StereoDelay::~StereoDelay() = default;

FeedbackDelay* StereoDelay::getChannel (int i)
{
    assert (i == 0 || i == 1);
    return &channelFor (i);
}

void StereoDelay::setCrossFeedLevel (float c)
{
    crossFeedLevel = c;
}

void StereoDelay::reset()
{
    std::fill (&mixBuffers[0][0], &mixBuffers[0][0] + 2 * kMaxBlockSize, 0.0f);
    channel0.reset();
    channel1.reset();
}

bool StereoDelay::invariant() const
{
    return channel0.invariant() && channel1.invariant();
}

void StereoDelay::process (float* output, int n, int channel)
{
    assert (n <= kMaxBlockSize);

    Channel& asked = channelFor (channel);

    if (pending != 0)
    {
        pending = 0;
        std::copy (asked.buffer, asked.buffer + n, output);
        return;
    }

    pending = n;
    computeBlock (asked, channel == 1 ? channel0 : channel1, n);
    std::copy (asked.buffer, asked.buffer + n, output);
}

void StereoDelay::prepare (float maxSamplingRate)
{
    channel0.prepare (maxSamplingRate);
    channel1.prepare (maxSamplingRate);
}

void StereoDelay::reserve (float maxSamplingRate)
{
    channel0.reserve (maxSamplingRate);
    channel1.reserve (maxSamplingRate);
}

int StereoDelay::clearedInBlock (const Channel& ch, int n) noexcept
{
    return ch.clearIndex < ch.clearLimit ? std::min (n, ch.clearLimit - ch.clearIndex) : 0;
}

bool StereoDelay::readsAheadOfClearing (const Channel& ch, int n) noexcept
{
    // Within a stretch between wraps, sample i reads index start + i - first; the pass zeroes
    // index clearIndex + i at sample i and stops after cleared samples.
    const int cleared = clearedInBlock (ch, n);
    int p = ch.position;

    for (int i = 0; i < n && cleared > 0;)
    {
        if (p >= ch.length)
            p = 0;

        const int run = std::min (n - i, ch.length - p);

        if (p - i > ch.clearIndex && p < ch.clearIndex + cleared)
            return true;

        i += run;
        p += run;
    }

    return false;
}

void StereoDelay::clearBlock (Channel& ch, int n) noexcept
{
    // What n clearing steps do, at once.
    const int cleared = clearedInBlock (ch, n);

    if (cleared == 0)
        return;

    std::fill (ch.line.get() + ch.clearIndex, ch.line.get() + ch.clearIndex + cleared, 0.0f);
    ch.clearIndex = ch.clearIndex + cleared;

    if (ch.clearIndex == ch.clearLimit)
    {
        ch.clearIndex = ch.maxLength;
        ch.clearLimit = ch.length;
    }
}

void StereoDelay::computeBlock (Channel& c, Channel& o, int n)
{
    float* const mixC = mixBuffers[c.channelIndex == 1 ? 1 : 0];
    float* const mixO = mixBuffers[c.channelIndex == 1 ? 0 : 1];

    // Read both lines in one pass and cross-feed them.
    int pc = c.position;
    int po = o.position;
    const float crossFeed = crossFeedLevel;

    // A line without length (never set) reads its first sample over and over, one at a time. A
    // clearing pass is done for the whole block at once where no read of the block would see a
    // sample the pass zeroes later in the block; otherwise it steps along with the reads.
    bool stepwise = c.length <= 0 || o.length <= 0;

    if (! stepwise && (c.clearIndex < c.clearLimit || o.clearIndex < o.clearLimit))
    {
        stepwise = readsAheadOfClearing (c, n) || readsAheadOfClearing (o, n);

        if (! stepwise)
        {
            clearBlock (c, n);
            clearBlock (o, n);
        }
    }

    if (stepwise)
    {
        for (int i = 0; i < n; ++i)
        {
            if (pc >= c.length)
                pc = 0;
            if (po >= o.length)
                po = 0;

            c.clearStep();
            o.clearStep();

            const float a = c.line[pc];
            const float b = o.line[po];
            mixC[i] = a + crossFeed * b;
            mixO[i] = b + crossFeed * a;

            ++pc;
            ++po;
        }
    }
    else
    {
        // No clearing step is left to do. The reads run in stretches that end where either line
        // wraps.
        const float* const lineC = c.line.get();
        const float* const lineO = o.line.get();
        const int lengthC = c.length, lengthO = o.length;

        for (int i = 0; i < n;)
        {
            if (pc >= lengthC)
                pc = 0;
            if (po >= lengthO)
                po = 0;

            const int run = std::min ({ n - i, lengthC - pc, lengthO - po });
            DelayStretches::crossFeed<Simd::Float4> (lineC + pc, lineO + po, mixC + i, mixO + i, crossFeed, run);

            i += run;
            pc += run;
            po += run;
        }
    }

    // Each loop reads its channel's mix; a channel without a loop outputs the mix itself and
    // writes nothing back.
    c.loopSource.setSource (mixC, n);
    o.loopSource.setSource (mixO, n);

    for (Channel* ch : { &c, &o })
    {
        if (ch->loopEnd != nullptr)
            ch->loopEnd->process (ch->buffer, n);
        else
            std::copy (ch == &c ? mixC : mixO, (ch == &c ? mixC : mixO) + n, ch->buffer);
    }

    // An unlinked input reads silence.
    c.Base::process (mixC, n);
    o.Base::process (mixO, n);

    // The feedback path is bounded so that a loop gain above 1 (feedback plus cross-feed) cannot
    // grow without end; ordinary levels are written unchanged.
    for (Channel* ch : { &c, &o })
    {
        const float* const mix = ch == &c ? mixC : mixO;
        const float* const work = ch->buffer;
        const float feedback = ch->feedbackLevel;
        const bool hasLoop = ch->loopEnd != nullptr;
        float* const line = ch->line.get();
        const int length = ch->length;
        int p = ch->position;

        // In stretches that end where the line wraps.
        for (int i = 0; i < n;)
        {
            if (p >= length)
                p = 0;

            const int run = length > 0 ? std::min (n - i, length - p) : 1;
            float* const to = line + p;

            if (hasLoop)
            {
                DelayStretches::feedBack<Simd::Float4> (mix + i, work + i, to, feedback, run);

                for (int k = 0; k < run; ++k)
                    to[k] = Channel::limitLoopSample (to[k]);
            }
            else
            {
                std::copy (mix + i, mix + i + run, to);
            }

            i += run;
            p += run;
        }

        ch->position = ch->position + n;

        if (ch->position >= ch->length)
            ch->position = ch->position - ch->length;
    }
}

}
