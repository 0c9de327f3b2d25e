// Single-precision arithmetic in the limiter's own order of operations: results must stay bit-exact with
// the sound the presets were voiced with, so do not regroup the expressions.

#include "dsp/effects/Limiter.h"

#include <cmath>
#include <limits>

namespace SPKit
{

namespace
{
/** Share of a step still to go when the attack or release time has passed. */
constexpr float kRemainingAfterTime = 0.01f;

/** The largest finite magnitude: anything above it is infinite or not a number. */
constexpr float kLargestLevel = std::numeric_limits<float>::max();

/** Milliseconds to seconds. */
constexpr float kSecondsPerMillisecond = 0.001f;

/** Per-sample coefficient of a follower that covers 99% of a step in ms at hz. */
float followerCoefficient (float ms, float hz)
{
    return std::pow (kRemainingAfterTime, 1.0f / (ms * kSecondsPerMillisecond * hz));
}
}

inline float Limiter::step (float& envelope, float x, const Follower& f) noexcept
{
    const float a = std::abs (x);

    // A sample that is not a number or infinite tells nothing about the level; followed, it
    // would leave the level not a number for good and the limiter would stop limiting.
    if (a <= kLargestLevel)
        envelope = a + (envelope - a) * (a > envelope ? f.rise : f.fall);

    return envelope > f.ceiling ? x * (f.ceiling / envelope) : x;
}

void Limiter::process (float* buffer, int n)
{
    if (auto* other = channelPair.getPartner())
    {
        if (channelPair.takePending (buffer, n))
            return;

        float* const otherBuffer = other->channelPair.getPendingBlock();
        Base::process (buffer, n);
        other->Base::process (otherBuffer, n);

        const Follower mine = loadFollower();
        const Follower theirs = other->loadFollower();
        float envelope = level, otherEnvelope = other->level;

        // Two independent envelope recursions, one per channel, overlap in time.
        for (int i = 0; i < n; ++i)
        {
            buffer[i] = step (envelope, buffer[i], mine);
            otherBuffer[i] = step (otherEnvelope, otherBuffer[i], theirs);
        }

        level = envelope;
        other->level = otherEnvelope;
        other->channelPair.setPending();
        return;
    }

    Base::process (buffer, n);

    // The follower's state in locals, so that it stays in registers while buffer is written.
    const Follower follower = loadFollower();
    float envelope = level;

    for (int i = 0; i < n; ++i)
        buffer[i] = step (envelope, buffer[i], follower);

    level = envelope;
}

Limiter::Follower Limiter::loadFollower() const noexcept
{
    return { attackCoefficient, releaseCoefficient, limit };
}

void Limiter::pairWith (Limiter& other)
{
    ChannelPair<Limiter>::pair (*this, other);
}

void Limiter::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    setAttack (attack);
    setRelease (release);
}

void Limiter::reset()
{
    if (! std::isfinite (level))
        level = 0.0f;
}

void Limiter::setLimit (float x)
{
    limit = x;
}

void Limiter::setAttack (float ms)
{
    attack = ms;
    attackCoefficient = followerCoefficient (ms, samplingRate);
}

void Limiter::setRelease (float ms)
{
    release = ms;
    releaseCoefficient = followerCoefficient (ms, samplingRate);
}

float Limiter::getLevel() const
{
    return level;
}

float Limiter::getLimit() const
{
    return limit;
}

float Limiter::getAttack() const
{
    return attack;
}

float Limiter::getRelease() const
{
    return release;
}

}
