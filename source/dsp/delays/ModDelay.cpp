#include "dsp/delays/ModDelay.h"
#include "dsp/delays/LineMemory.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

// The delay and its ramp are kept in double precision; the audio arithmetic, including the
// interpolation weights, is single precision in the order written here.

namespace
{
/** Line samples zeroed per processed sample while a clearing pass runs. */
constexpr int kClearedPerSample = 100;

/** Share of the distance to a new control value covered per sample: the ramp takes 8 samples,
    one control period. */
constexpr double kRampStepFraction = 0.125;

constexpr double kLongestDelay = (double) ModDelay::kLineLength;

/** Samples in the line. The input is written before the line is read, so the line holds one
    sample more than the longest delay: the sample that delay reads is not yet overwritten. */
constexpr int kLineSamples = ModDelay::kLineLength + 1;
}

ModDelay::ModDelay()
    // Zeroed here, off the audio thread, so that every page of the line is in memory before
    // the first block; the lazy clearing still decides when the delayed signal starts.
    : line (allocateLine (kLineSamples))
{
    setReadsControlSamplesOnly();
}

void ModDelay::process (float* buffer, int n)
{
    Controlled::process (buffer, n);

    // The delayed signal starts at the sample whose share of the clearing completes the line,
    // wherever the blocks begin and end.
    const int firstDelayedSample = clearedCount >= kLineSamples ? 0 : (kLineSamples - clearedCount + kClearedPerSample - 1) / kClearedPerSample - 1;

    if (clearedCount < kLineSamples)
    {
        // Clear once for the whole block, before its samples are read.
        const int clearEnd = std::min (clearedCount + kClearedPerSample * std::max (n, 0), kLineSamples);
        std::fill (line.get() + clearedCount, line.get() + clearEnd, 0.0f);
        clearedCount = clearEnd;
    }

    if (passesWithoutDelay (buffer, n))
        return;

    const float* controlValues = getControlValues();
    float* const lineSamples = line.get();

    // The ramp and the write position in locals, so that they stay in registers while the line
    // and buffer are written. Control values apply every interval samples from the first one due;
    // an interval below 1 keeps the counter's own stepping.
    const int interval = getUpdateInterval();
    const bool hasControl = getControlInput() != nullptr;
    const bool regular = interval > 0;
    int nextControl = hasControl && regular ? samplesUntilControlSample() : n;
    double current = delay, step = increment, goal = target;
    int write = writeIndex;

    for (int i = 0; i < n; ++i)
    {
        const float x = buffer[i];

        if (regular ? i == nextControl : hasControl && isControlSample())
        {
            goal = (double) controlValues[i];
            step = (goal - current) * kRampStepFraction;
            nextControl += interval;
        }

        current = current + step;

        if (current == 0.0)
        {
            lineSamples[write] = x;
            write = write + 1 < kLineSamples ? write + 1 : 0;
            continue;
        }

        // Only a growing ramp snaps onto its target; a shrinking one runs its eight steps.
        if (step > 0.0 && std::abs (goal - current) < step)
        {
            current = goal;
            step = 0.0;
        }

        // Delays outside the line (negative, too long, not a number) read the nearest end of it,
        // so the read below always lands inside; a NaN delay starts again from no delay.
        if (! (current >= 0.0))
            current = 0.0;
        else if (current > kLongestDelay)
            current = kLongestDelay;

        double readPosition = (double) write - current;

        if (readPosition < 0.0)
            readPosition = readPosition + (double) kLineSamples;

        // The position is never negative here, so truncation gives its floor.
        int k = (int) readPosition;
        const float frac = (float) (readPosition - (double) k);

        // A position a hair below zero can round up to the line's end when wrapped.
        if (k >= kLineSamples)
            k = k - kLineSamples;

        // The write comes before the read, so a delay below one sample mixes in the current input.
        lineSamples[write] = x;
        write = write + 1 < kLineSamples ? write + 1 : 0;

        if (i >= firstDelayedSample)
        {
            const int next = k + 1 < kLineSamples ? k + 1 : 0;
            buffer[i] = frac * lineSamples[next] + (1.0f - frac) * lineSamples[k];
        }
    }

    if (hasControl && regular)
        skipControlSamples (n);

    delay = current;
    increment = step;
    target = goal;
    writeIndex = write;
}

bool ModDelay::passesWithoutDelay (const float* buffer, int n)
{
    // At no delay with no ramp, control values of 0 keep the delay at 0 and every sample is only
    // written to the line. Adding a zero step again gives what the first addition gave, so one
    // step per control segment leaves the delay the very zero the per-sample ramp would.
    const int interval = getUpdateInterval();

    if (! (delay == 0.0 && increment == 0.0) || interval <= 0)
        return false;

    const bool hasControl = getControlInput() != nullptr;
    const float* controlValues = getControlValues();
    const int first = hasControl ? samplesUntilControlSample() : n;

    for (int i = first; i < n; i += interval)
        if (controlValues[i] != 0.0f)
            return false;

    if (first > 0 && n > 0)
        delay = delay + increment;

    for (int i = first; i < n; i += interval)
    {
        target = (double) controlValues[i];
        increment = (target - delay) * kRampStepFraction;
        delay = delay + increment;
    }

    if (hasControl)
        skipControlSamples (n);

    const int beforeEnd = std::min (n, kLineSamples - writeIndex);
    std::copy (buffer, buffer + beforeEnd, line.get() + writeIndex);
    std::copy (buffer + beforeEnd, buffer + n, line.get());
    writeIndex = writeIndex + n < kLineSamples ? writeIndex + n : writeIndex + n - kLineSamples;
    return true;
}

void ModDelay::reset()
{
    writeIndex = 0;
    clearedCount = 0;
}

bool ModDelay::invariant() const
{
    return true;
}

void ModDelay::setDelayLength (float d)
{
    delay = (double) d;
}

float ModDelay::getDelayLength()
{
    return (float) delay;
}

float ModDelay::getMaxDelayLength()
{
    return (float) kLineLength;
}

void ModDelay::setDelayLengthInput (Processor* p)
{
    setControlInput (p);
}

}
