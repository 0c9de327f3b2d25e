#include "CubicEnv.h"

#include <cmath>

namespace SPKit
{

namespace
{
constexpr int maxSlopes = 256;
constexpr float shortestSlopeMs = 1.0f;    // every slope lasts at least this long
constexpr double arrivedTolerance = 1e-11; // a running slope this close to its level counts as arrived
constexpr float msPerSecond = 1000.0f;
}

CubicEnv::CubicEnv()
    : msPerSample (msPerSecond / samplingRate)
    , slopes (new Slope[maxSlopes]{})
{
}

CubicEnv::~CubicEnv()
{
    delete[] slopes;
}

void CubicEnv::process (float* buffer, int n)
{
    Base::process (buffer, n);

    for (int i = 0; i < n; ++i)
    {
        if (currentSlope < slopeCount)
        {
            ++counter;
            level = level + velocity;
            velocity = velocity + acceleration;

            if ((float) counter >= slopes[currentSlope].duration)
            {
                level = slopes[currentSlope].level;

                if (currentSlope + 1 < slopeCount)
                {
                    setCurrentSlope (currentSlope + 1);
                }
                else
                {
                    velocity = 0.0f;
                    acceleration = 0.0f;
                    currentSlope = slopeCount;
                }
            }
        }

        buffer[i] = buffer[i] * level;
    }
}

void CubicEnv::setSamplingRate (float hz)
{
    const float previousRate = samplingRate;
    Base::setSamplingRate (hz);
    msPerSample = msPerSecond / hz;

    for (int i = 0; i < slopeCount; ++i)
        slopes[i].duration = slopes[i].duration * (hz / previousRate);
}

void CubicEnv::reset()
{
    if (slopeCount > 0)
    {
        level = slopes[slopeCount - 1].level;
        velocity = 0.0f;
        acceleration = 0.0f;
    }
    else
    {
        level = 0.0f;
    }

    currentSlope = slopeCount;
}

void CubicEnv::addSlope (float ms, float newLevel, float curve)
{
    ++slopeCount;
    currentSlope = slopeCount;
    level = newLevel;
    setSlope (ms, newLevel, curve, slopeCount - 1);
}

void CubicEnv::setSlope (float ms, float newLevel, int i)
{
    setSlope (ms, newLevel, slopes[i].curve, i);
}

void CubicEnv::setSlope (float ms, float newLevel, float curve, int i)
{
    if (! (ms >= shortestSlopeMs))
        ms = shortestSlopeMs;

    if (i == currentSlope)
    {
        if (std::abs ((double) (level - slopes[i].level)) < arrivedTolerance)
        {
            level = newLevel;
            velocity = 0.0f;
            acceleration = 0.0f;
        }
        else
        {
            // The rest of a re-aimed slope is a straight line to the new level at the new end.
            velocity = (newLevel - level) / (ms / msPerSample - (float) counter);
            acceleration = 0.0f;
        }
    }

    slopes[i].level = newLevel;
    slopes[i].duration = ms / msPerSample;
    slopes[i].curve = curve;
}

void CubicEnv::setCurrentSlope (int i)
{
    // A parabola from the present level L that passes M = L + curve (T - L) half-way and
    // arrives at T after N samples, run by forward differences.
    const float n = slopes[i].duration;
    const float target = slopes[i].level;
    const float distance = target - level;
    const float middle = slopes[i].curve * distance + level;
    const float bend = (target + level) - 2.0f * middle;

    currentSlope = i;
    counter = 0;
    velocity = (distance - 2.0f * bend) / n + 2.0f * bend / (n * n);
    acceleration = 4.0f * bend / (n * n);
}

int CubicEnv::getCurrentSlope() const
{
    return currentSlope;
}

int CubicEnv::getNumSlopes() const
{
    return slopeCount;
}

float CubicEnv::getCurrentLevel() const
{
    return level;
}

} // namespace SPKit
