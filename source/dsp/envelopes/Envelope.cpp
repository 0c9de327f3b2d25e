#include "dsp/envelopes/Envelope.h"
#include "dsp/envelopes/FlatSlope.h"
#include "dsp/graph/ScaleSamples.h"

#include <cmath>

namespace SPKit
{

namespace
{
constexpr int maxSlopes = 256;
constexpr float shortestSlope = 1.1754944e-38f; // the smallest normal float: a slope that ends at its first sample
constexpr float msPerSecond = 1000.0f;
}

Envelope::Envelope()
    : msPerSample (msPerSecond / samplingRate)
    , slopes (new Slope[maxSlopes]{})
{
}

Envelope::~Envelope()
{
    delete[] slopes;
}

void Envelope::process (float* buffer, int n)
{
    Base::process (buffer, n);
    int i = 0;

    while (i < n && currentSlope < slopeCount)
    {
        // The running slope, with its state in locals so that it stays in registers while buffer
        // is written.
        const float duration = slopes[currentSlope].duration;
        const double step = increment;
        double value = level;
        int count = counter;
        bool ended = false;

        if (step == 0.0 && FlatSlope::holdsUnderZeroStep (value))
        {
            // A flat slope (a sustain): the level stays, only the count runs on.
            const int begin = i;

            ended = FlatSlope::runCount (count, duration, i, n);

            scaleSamples (buffer, begin, i, (float) value);
        }
        else
        {
            for (; i < n; ++i)
            {
                ++count;
                value = value + step;

                if ((float) count >= duration)
                {
                    ended = true;
                    break;
                }

                buffer[i] = buffer[i] * (float) value;
            }
        }

        level = value;
        counter = count;

        if (! ended)
            return;

        // The slope ends on its exact level, whatever the ramp's rounding.
        level = slopes[currentSlope].level;

        if (currentSlope + 1 < slopeCount)
            setCurrentSlope (currentSlope + 1);
        else
            currentSlope = slopeCount;

        buffer[i] = buffer[i] * (float) level;
        ++i;
    }

    // Idle after the last slope: the level holds.
    scaleSamples (buffer, i, n, (float) level);
}

void Envelope::setSamplingRate (float hz)
{
    const float previousRate = samplingRate;
    Base::setSamplingRate (hz);
    msPerSample = msPerSecond / hz;

    for (int i = 0; i < slopeCount; ++i)
        slopes[i].duration = slopes[i].duration * (hz / previousRate);
}

void Envelope::reset()
{
    level = slopeCount > 0 ? slopes[slopeCount - 1].level : 0.0f;
    currentSlope = slopeCount;
    increment = 0.0;
}

void Envelope::addSlope (float ms, float newLevel)
{
    ++slopeCount;
    currentSlope = slopeCount;
    setSlope (ms, newLevel, slopeCount - 1);
    level = newLevel;
}

void Envelope::setSlope (float ms, float newLevel, int i)
{
    if (! (ms >= shortestSlope))
        ms = shortestSlope;

    if (i == currentSlope)
    {
        if (level == (double) slopes[i].level)
        {
            level = newLevel;
            increment = 0.0;
        }
        else
        {
            // Re-aim the ramp so it arrives at the new level at the slope's new end. Should the
            // new end already have passed, the next sample ends the slope on its level.
            increment = ((double) newLevel - level) / (double) (ms / msPerSample - (float) counter);
        }
    }

    slopes[i].level = newLevel;
    slopes[i].duration = ms / msPerSample;
}

void Envelope::setResetFactor (float f)
{
    resetFactor = f;
}

void Envelope::setCurrentSlope (int i)
{
    const int lastSlope = slopeCount - 1;

    if (i == 0 && currentSlope == lastSlope)
        level = level + ((double) slopes[lastSlope].level - level) * (double) resetFactor;

    currentSlope = i;
    increment = ((double) slopes[i].level - level) / (double) slopes[i].duration;
    counter = 0;
}

int Envelope::getCurrentSlope() const
{
    return currentSlope;
}

float Envelope::getCurrentLevel() const
{
    return (float) level;
}

int Envelope::getNumSlopes() const
{
    return slopeCount;
}

float Envelope::getSlopeDuration (int i) const
{
    return slopes[i].duration * msPerSample;
}

float Envelope::getSlopeLevel (int i) const
{
    return slopes[i].level;
}

} // namespace SPKit
