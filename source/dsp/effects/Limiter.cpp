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

void Limiter::process (float* buffer, int n)
{
    Base::process (buffer, n);

    // The follower's state in locals, so that it stays in registers while buffer is written.
    const float rise = attackCoefficient, fall = releaseCoefficient, ceiling = limit;
    float envelope = level;

    for (int i = 0; i < n; ++i)
    {
        const float x = buffer[i];
        const float a = std::abs (x);

        // A sample that is not a number or infinite tells nothing about the level; followed, it
        // would leave the level not a number for good and the limiter would stop limiting.
        if (a <= kLargestLevel)
        {
            if (a > envelope)
                envelope = a + (envelope - a) * rise;
            else
                envelope = a + (envelope - a) * fall;
        }

        if (envelope > ceiling)
            buffer[i] = x * (ceiling / envelope);
    }

    level = envelope;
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
