#include "dsp/envelopes/CubicEnv.h"
#include "dsp/envelopes/FlatSlope.h"
#include "dsp/graph/ScaleSamples.h"
#include "dsp/mapping/Smoothing.h"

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
    int i = 0;

    while (i < n && currentSlope < slopeCount)
    {
        // The running slope, with its state in locals so that it stays in registers while buffer
        // is written.
        const float duration = slopes[currentSlope].duration;
        const double change = acceleration;
        double value = level, step = velocity;
        int count = counter;
        bool ended = false;

        if (gliding)
        {
            ended = runGlide (buffer, i, n, count, duration, value);
        }
        else if (step == 0.0 && change == 0.0 && FlatSlope::holdsUnderZeroStep (value))
        {
            // A flat slope (a sustain): the level stays, only the count runs on. Zero steps added
            // to a zero step give what the first addition gave.
            const int begin = i;

            ended = FlatSlope::runCount (count, duration, i, n);

            if (count != counter)
                step = step + change;

            scaleSamples (buffer, begin, i, (float) value);
        }
        else
        {
            for (; i < n; ++i)
            {
                ++count;
                value = value + step;
                step = step + change;

                if ((float) count >= duration)
                {
                    ended = true;
                    break;
                }

                buffer[i] = buffer[i] * (float) value;
            }
        }

        level = value;
        velocity = step;
        counter = count;

        // The block is done, or a glide settled within it and the slope goes on flat.
        if (! ended)
            continue;

        // A glide toward the level of the next slope goes on into it; any other ends on the
        // level of its slope.
        const bool glideGoesOn = gliding && currentSlope + 1 < slopeCount && (double) slopes[currentSlope + 1].level == glideTarget;

        if (! glideGoesOn)
            level = slopes[currentSlope].level;

        if (currentSlope + 1 < slopeCount)
        {
            setCurrentSlope (currentSlope + 1);

            if (glideGoesOn)
            {
                velocity = 0.0;
                acceleration = 0.0;
                gliding = true;
            }
        }
        else
        {
            velocity = 0.0;
            acceleration = 0.0;
            currentSlope = slopeCount;
        }

        buffer[i] = buffer[i] * (float) level;
        ++i;
    }

    // Idle after the last slope: the level holds.
    scaleSamples (buffer, i, n, (float) level);
}

bool CubicEnv::runGlide (float* buffer, int& i, int n, int& count, float duration, double& value) noexcept
{
    const double coefficient = glideCoefficient;

    for (; i < n; ++i)
    {
        ++count;
        value = (glideTarget - value) * coefficient + value;

        // Settled once the level reported is the target's.
        if ((float) value == (float) glideTarget)
        {
            value = glideTarget;
            gliding = false;
        }

        if ((float) count >= duration)
            return true;

        buffer[i] = buffer[i] * (float) value;

        if (! gliding)
        {
            ++i;
            return false;
        }
    }

    return false;
}

void CubicEnv::setLevelSmoothing (float seconds)
{
    glideTime = seconds;
    glideCoefficient = smoothingCoefficient (samplingRate, seconds);
}

void CubicEnv::setSamplingRate (float hz)
{
    const float previousRate = samplingRate;
    Base::setSamplingRate (hz);
    msPerSample = msPerSecond / hz;
    glideCoefficient = smoothingCoefficient (hz, glideTime);

    for (int i = 0; i < slopeCount; ++i)
        slopes[i].duration = slopes[i].duration * (hz / previousRate);
}

void CubicEnv::reset()
{
    if (slopeCount > 0)
    {
        level = slopes[slopeCount - 1].level;
        velocity = 0.0;
        acceleration = 0.0;
    }
    else
    {
        level = 0.0;
    }

    currentSlope = slopeCount;
    gliding = false;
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
        // The difference is taken in single precision, as the level is reported. A gliding slope
        // has arrived too: it only moves on to its level.
        if (gliding || std::abs ((double) ((float) level - slopes[i].level)) < arrivedTolerance)
        {
            gliding = glideCoefficient < 1.0f && (double) newLevel != level;

            if (gliding)
                glideTarget = newLevel;
            else
                level = newLevel;

            velocity = 0.0;
            acceleration = 0.0;
        }
        else
        {
            // The rest of a re-aimed slope is a straight line to the new level at the new end.
            velocity = ((double) newLevel - level) / (double) (ms / msPerSample - (float) counter);
            acceleration = 0.0;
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
    const double n = slopes[i].duration;
    const double target = slopes[i].level;
    const double distance = target - level;
    const double middle = (double) slopes[i].curve * distance + level;
    const double bend = (target + level) - 2.0 * middle;

    currentSlope = i;
    counter = 0;
    gliding = false;
    velocity = (distance - 2.0 * bend) / n + 2.0 * bend / (n * n);
    acceleration = 4.0 * bend / (n * n);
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
    return (float) level;
}

} // namespace SPKit
