#include "dsp/delays/FeedbackDelay.h"
#include "dsp/delays/LineMemory.h"

#include <algorithm>
#include <cassert>

namespace SPKit
{

namespace
{
/** Loop outputs of this magnitude or less are not written back. */
constexpr float kFeedbackFloor = 1.0e-15f;

/** Samples in the longest line any rate gets. */
constexpr int kLongestLine = (int) (FeedbackDelay::kLineSeconds * FeedbackDelay::kMaxLineSamplingRate);

/** Ten seconds at hz, truncated; rates that are not a number, too low or too high get the nearest
    line that still holds the shortest delay, or the longest line. */
int lineLengthFor (float hz)
{
    const float samples = FeedbackDelay::kLineSeconds * hz;

    if (! (samples >= (float) FeedbackDelay::kMinDelayLength))
        return FeedbackDelay::kMinDelayLength;

    if (samples >= (float) kLongestLine)
        return kLongestLine;

    return (int) samples;
}
}

FeedbackDelay::FeedbackDelay()
{
    // Not brought into memory yet: a unit prepared for a higher rate never touches this line.
    capacity = lineLengthFor (kDefaultSamplingRate);
    line.reset (new float[(size_t) capacity]);
    useLineFor (kDefaultSamplingRate);
}

void FeedbackDelay::prepare (float maxSamplingRate)
{
    reserve (maxSamplingRate);

    if (! lineIsInMemory)
    {
        bringIntoMemory (line.get(), (size_t) capacity);
        lineIsInMemory = true;
    }
}

void FeedbackDelay::reserve (float maxSamplingRate)
{
    if (const int needed = lineLengthFor (maxSamplingRate); needed > capacity)
    {
        line.reset (new float[(size_t) needed]);
        capacity = needed;
        lineIsInMemory = false;
    }

    lineIsPrepared = true;
    useLineFor (samplingRate);
    reset();
}

void FeedbackDelay::process (float* output, int n)
{
    assert (n <= size);

    float* const work = buffer;
    Base::process (work, n);
    readDelayed (output, n);

    // The output is the delayed signal only (no dry part); the input goes into the line.
    forEachStretch (n, [work] (float* to, int i, int run)
                    { std::copy (work + i, work + i + run, to); });

    if (loopEnd != nullptr)
    {
        loopSource.setSource (output, n);
        loopEnd->process (work, n);

        forEachStretch (n, [this, work] (float* to, int i, int run)
                        {
                            for (int k = 0; k < run; ++k)
                                if (std::abs (work[i + k]) > kFeedbackFloor)
                                    to[k] = limitLoopSample (to[k] + feedbackLevel * work[i + k]); });
    }

    advance (n);
}

void FeedbackDelay::readDelayed (float* out, int n) noexcept
{
    for (int i = 0; i < n;)
    {
        if (fadeRemaining == 0 && heardLength != length)
            startLengthFade (i);

        if (fadeRemaining == 0)
        {
            readAt (out, heardLength, i, n - i);
            return;
        }

        // old + x (new - old), with x rising in equal steps to 1 on the fade's last sample.
        const int run = std::min (n - i, fadeRemaining);
        readAt (fadingOut, fadingOutLength, i, run);
        readAt (out, heardLength, i, run);
        const int faded = fadeSamples - fadeRemaining;
        const float step = 1.0f / (float) fadeSamples;

        for (int k = 0; k < run; ++k)
        {
            const float share = (float) (faded + k + 1) * step;
            out[i + k] = fadingOut[i + k] + share * (out[i + k] - fadingOut[i + k]);
        }

        fadeRemaining -= run;
        i += run;
    }
}

void FeedbackDelay::readAt (float* out, int distance, int from, int n) const noexcept
{
    // Sample j of the block reads what was written distance samples before it, which exists
    // since the last reset only from j = distance - written on; a delay never set reads nothing.
    const int end = from + n;
    const int firstHeard = distance < 1 ? end : std::min (end, std::max (from, distance - written));
    std::fill (out + from, out + firstHeard, 0.0f);

    int p = position + firstHeard - distance;

    if (p < 0)
        p += maxLength;
    else if (p >= maxLength)
        p -= maxLength;

    for (int j = firstHeard; j < end;)
    {
        const int run = std::min (end - j, maxLength - p);
        std::copy (line.get() + p, line.get() + p + run, out + j);
        j += run;
        p = 0;
    }
}

void FeedbackDelay::startLengthFade (int offset) noexcept
{
    // Reads during the fade reach back at most written + offset + fadeSamples - 1 samples.
    const bool silentThroughout = written + offset + fadeSamples <= std::min (heardLength, length);
    fadingOutLength = heardLength;
    heardLength = length;
    fadeRemaining = silentThroughout ? 0 : fadeSamples;
}

void FeedbackDelay::advance (int n) noexcept
{
    position = position + n;

    if (position >= maxLength)
        position = position - maxLength;

    written = std::min (written + n, maxLength);
}

void FeedbackDelay::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);

    if (loopEnd != nullptr)
        loopEnd->setSamplingRate (hz);

    // A line of the length needed already serves as it is: after the reset no read reaches
    // what it held, as with a new line.
    if (const int needed = lineLengthFor (hz); ! lineIsPrepared && needed != capacity)
    {
        line = allocateLine ((size_t) needed);
        capacity = needed;
        lineIsInMemory = true;
    }

    useLineFor (hz);
    reset();
}

void FeedbackDelay::reset()
{
    position = 0;
    written = 0;
    heardLength = length;
    fadeRemaining = 0;
}

bool FeedbackDelay::invariant() const
{
    return line != nullptr && maxLength >= kMinDelayLength && maxLength <= capacity && length >= 0 && length <= maxLength && heardLength >= 0 && heardLength <= maxLength && fadingOutLength >= 0 && fadingOutLength <= maxLength && position >= 0 && position < maxLength && written >= 0 && written <= maxLength && fadeRemaining >= 0 && fadeRemaining <= fadeSamples;
}

void FeedbackDelay::setDelayLength (int d)
{
    // The line in use bounds the length, so no read can leave it.
    length = std::min (std::max (d, kMinDelayLength), maxLength);
}

int FeedbackDelay::getDelayLength()
{
    return length;
}

int FeedbackDelay::getMaxDelayLength()
{
    return maxLength;
}

void FeedbackDelay::setFeedbackLoop (Processor* start, Processor* end)
{
    loopEnd = end;

    if (start != nullptr)
        start->setInput (&loopSource);

    // The loop belongs to this unit's signal path and runs at its rate.
    if (end != nullptr)
        end->setSamplingRate (samplingRate);
}

void FeedbackDelay::setFeedbackLevel (float g)
{
    feedbackLevel = g;
}

void FeedbackDelay::useLineFor (float hz)
{
    maxLength = std::min (lineLengthFor (hz), capacity);
    length = std::min (length, maxLength);
    heardLength = std::min (heardLength, maxLength);
    fadingOutLength = std::min (fadingOutLength, maxLength);
    position = position % maxLength;
    written = std::min (written, maxLength);
    // Rates that are not a number or out of reach (the line then holds its shortest or longest
    // length) fade over one sample, or over the fade of the highest rate.
    const float fade = kLengthFadeSeconds * hz;
    fadeSamples = fade >= 1.0f ? (int) std::min (fade, kLengthFadeSeconds * kMaxLineSamplingRate) : 1;
    fadeRemaining = std::min (fadeRemaining, fadeSamples);
}

}
