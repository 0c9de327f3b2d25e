/*
 * Runs two feedback delays as a pair, so that one pass serves a pull on either channel. Both
 * channels hand their pulls to the owner, where the first computes the two blocks into the
 * channels' work buffers and the second only copies out the block kept there. The channels must
 * therefore be pulled in turn with the same block length.
 */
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

// The channels only store the reference to this object, which is not yet fully built here.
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

// The pending count is left alone, so a second pull after a reset still copies its work buffer, by
// then zeroed.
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

    // Only zero or non-zero matters here: neither the channel nor the length of the first pull is
    // checked.
    if (pending != 0)
    {
        pending = 0;
        std::copy (asked.buffer, asked.buffer + n, output);
        return;
    }

    pending = n;
    // Matches channelFor(): an index other than 1 means channel 0, so the two arguments are always
    // different channels.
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

void StereoDelay::computeBlock (Channel& c, Channel& o, int n)
{
    // Mix buffers go by channel index, not by which channel was pulled first.
    float* const mixC = mixBuffers[c.channelIndex == 1 ? 1 : 0];
    float* const mixO = mixBuffers[c.channelIndex == 1 ? 0 : 1];

    // Read both delayed signals and cross-feed them.
    c.readDelayed (c.delayed, n);
    // Both reads come before either line is written, so the result does not depend on pull order.
    o.readDelayed (o.delayed, n);
    DelayStretches::crossFeed<Simd::Float4> (c.delayed, o.delayed, mixC, mixO, crossFeedLevel, n);

    // Each loop reads its channel's mix; a channel without a loop outputs the mix itself and
    // writes nothing back.
    c.loopSource.setSource (mixC, n);
    o.loopSource.setSource (mixO, n);

    // Must finish for both channels before the inputs are pulled, because those overwrite the mix
    // buffers.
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
        // By now this holds the channel's input, no longer the cross-fed mix.
        const float* const mix = ch == &c ? mixC : mixO;
        const float* const work = ch->buffer;
        const float feedback = ch->feedbackLevel;

        if (ch->loopEnd != nullptr)
        {
            // Each stretch covers samples i to i + run - 1 of the block.
            ch->forEachStretch (n, [mix, work, feedback] (float* to, int i, int run)
                                {
                                    DelayStretches::feedBack<Simd::Float4> (mix + i, work + i, to, feedback, run);

                                    for (int k = 0; k < run; ++k)
                                        to[k] = Channel::limitLoopSample (to[k]); });
        }
        else
        {
            // Without a loop the line takes the input alone: feedback level and cross-feed do not
            // enter it.
            ch->forEachStretch (n, [mix] (float* to, int i, int run)
                                { std::copy (mix + i, mix + i + run, to); });
        }

        ch->advance (n);
    }
}

}
