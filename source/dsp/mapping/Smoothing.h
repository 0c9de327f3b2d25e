#pragma once

#include "dsp/graph/SPKitConstants.h"
#include "dsp/graph/SameValue.h"

#include <cmath>

namespace SPKit
{

/** Time constant of a new smoothed unit, in seconds. */
constexpr float kDefaultSmoothingTime = 0.03f;

/** Per-sample coefficient of a one-pole smoother with a time constant of timeSeconds at hz:
    1 - e^(-1 / (hz * t)). A time of 0 gives 1 (no smoothing); so does a negative or NaN time,
    which would otherwise make the smoother diverge. */
inline float smoothingCoefficient (float hz, float timeSeconds)
{
    const float samples = hz * timeSeconds;
    const float coefficient = 1.0f - std::exp (-1.0f / samples);
    return coefficient >= 0.0f ? coefficient : 1.0f;
}

/** One step of a one-pole smoother toward target, in the order every smoothed unit computes it. */
inline float smoothingStep (float current, float target, float coefficient) noexcept
{
    return (target - current) * coefficient + current;
}

/** The time constant of a one-pole smoother and its per-sample coefficient, kept in step. */
class SmoothingTime
{
public:
    /** Sets the time constant in seconds and recomputes the coefficient for hz. */
    void set (float seconds, float hz)
    {
        time = seconds;
        coefficient = smoothingCoefficient (hz, seconds);
    }

    /** Returns the time constant in seconds. */
    float getTime() const
    {
        return time;
    }

    /** Returns the per-sample coefficient. */
    float getCoefficient() const
    {
        return coefficient;
    }

private:
    float time = kDefaultSmoothingTime;
    float coefficient = smoothingCoefficient (kDefaultSamplingRate, kDefaultSmoothingTime);
};

}
