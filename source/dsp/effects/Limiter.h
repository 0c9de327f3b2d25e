#pragma once

#include "dsp/graph/Base.h"
#include "dsp/graph/ChannelPair.h"

namespace SPKit
{

/** A peak limiter: an envelope follower with separate attack and release, and gain reduction while
    the envelope is above the limit. Samples that are not finite leave the envelope as it is. The
    envelope level survives reset unless it is not finite. */
class Limiter : public virtual Base
{
public:
    /** Follows the input's peak level and scales samples down while it exceeds the limit. */
    void process (float* buffer, int n) override;

    /** Stores hz, passes it on and recomputes both coefficients. */
    void setSamplingRate (float hz) override;

    /** Keeps the envelope level; clears it only when it is not finite, so a bad input is not held
        for ever. */
    void reset() override;

    /** Sets the limit as a linear amplitude. */
    virtual void setLimit (float x);

    /** Sets the attack time in ms: after it, a rising envelope has covered 99% of a step. */
    virtual void setAttack (float ms);

    /** Sets the release time in ms: after it, a falling envelope has covered 99% of a step. */
    virtual void setRelease (float ms);

    /** Returns the envelope level. */
    virtual float getLevel() const;

    /** Returns the limit. */
    virtual float getLimit() const;

    /** Returns the attack time in ms. */
    virtual float getAttack() const;

    /** Returns the release time in ms. */
    virtual float getRelease() const;

    /** Runs this limiter and other, the two channels of a stereo path, in one loop from now on
        (see ChannelPair); each gives the samples it gives alone. */
    void pairWith (Limiter& other);

private:
    friend class ChannelPair<Limiter>;

    /** What a block runs with: the attack and release coefficients and the limit. */
    struct Follower
    {
        float rise;
        float fall;
        float ceiling;
    };

    /** Follows one sample's level into envelope and returns the sample, scaled down while the
        envelope exceeds the limit. */
    static float step (float& envelope, float x, const Follower& f) noexcept;

    Follower loadFollower() const noexcept;

    float limit = 1.0f;
    float level = 0.0f;
    float attack = 100.0f;
    float release = 100.0f;

    // 1.0 freezes the envelope until a time or a rate is set.
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 1.0f;
    ChannelPair<Limiter> channelPair;
};

}
