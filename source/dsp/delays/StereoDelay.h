#pragma once

#include "dsp/delays/FeedbackDelay.h"

namespace SPKit
{

/** Two feedback delays computed together, each channel feeding a share of its delayed signal into
    the other (cross-feed). The first pull of a block computes both channels and returns the one
    asked for; the second pull returns the other. Each channel outputs its feedback loop's output. */
class StereoDelay
{
public:
    /** One channel of the pair, linked into the graph like any FeedbackDelay; its pulls go to the
        owner, which computes both channels at once. */
    class Channel : public virtual FeedbackDelay
    {
    public:
        /** A channel of owner with index 0 or 1. */
        Channel (StereoDelay& owner, int channelIndex);

        /** Hands the block of this channel, computed by the owner. */
        void process (float* buffer, int n) override;

        /** Starts from the front of the line again and zeroes the work buffer. */
        void reset() override;

    private:
        friend class StereoDelay;

        StereoDelay& owner;
        int channelIndex;
    };

    /** Builds both channels with delays of 1000 samples and a cross-feed of 0.25. */
    StereoDelay();
    virtual ~StereoDelay();

    StereoDelay (const StereoDelay&) = delete;
    StereoDelay& operator= (const StereoDelay&) = delete;

    /** Returns channel i (0 or 1; any other index gives channel 0) for linking and settings. */
    virtual FeedbackDelay* getChannel (int i);

    /** Sets the share of each channel's delayed signal added to the other channel (not clamped). */
    virtual void setCrossFeedLevel (float c);

    /** Zeroes the mix buffers and resets both channels; a pending second pull stays pending. */
    virtual void reset();

    /** True when both channels are consistent. */
    virtual bool invariant() const;

    /** Computes both channels on the first pull of a block and returns channel's block; the second
        pull returns the block kept for the other channel. */
    virtual void process (float* buffer, int n, int channel);

    /** Allocates both lines once for rates up to maxSamplingRate and brings them into memory
        (set-up only). */
    virtual void prepare (float maxSamplingRate);

    /** Like prepare(), but leaves the lines where they are (see FeedbackDelay::reserve). */
    virtual void reserve (float maxSamplingRate);

private:
    /** Delay of a new pair in samples. */
    static constexpr int kInitialDelayLength = 1000;

    /** Cross-feed of a new pair. */
    static constexpr float kInitialCrossFeedLevel = 0.25f;

    Channel& channelFor (int i) noexcept
    {
        return i == 1 ? channel1 : channel0;
    }

    void computeBlock (Channel& asked, Channel& other, int n);

    Channel channel0;
    Channel channel1;
    alignas (kBufferAlignment) float mixBuffers[2][kMaxBlockSize];
    int pending = 0;
    float crossFeedLevel = kInitialCrossFeedLevel;
};

}
