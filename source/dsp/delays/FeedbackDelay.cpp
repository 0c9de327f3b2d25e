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
    maxLength = capacity;
    clearLimit = maxLength;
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

    const int start = position;
    int p = start;

    for (int i = 0; i < n; ++i)
    {
        if (p >= length)
            p = 0;

        clearStep();
        output[i] = line[p];
        line[p] = work[i];
        ++p;
    }

    if (loopEnd != nullptr)
    {
        loopSource.setSource (output, n);
        loopEnd->process (work, n);

        p = start;

        for (int i = 0; i < n; ++i)
        {
            if (p >= length)
                p = 0;

            if (std::abs (work[i]) > kFeedbackFloor)
                line[p] = limitLoopSample (line[p] + feedbackLevel * work[i]);

            ++p;
        }
    }

    position = start + n;

    if (position >= length)
        position = position - length;

    // Only a unit whose length was never set (0) gets here with a position still past it.
    if (position >= length)
        position = 0;
}

void FeedbackDelay::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);

    if (loopEnd != nullptr)
        loopEnd->setSamplingRate (hz);

    // A line of the length needed already serves as it is: the clearing pass that reset
    // starts zeroes it just ahead of the reads, as it would a new line.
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
    clearIndex = 0;
}

bool FeedbackDelay::invariant() const
{
    return line != nullptr && maxLength >= kMinDelayLength && maxLength <= capacity && length >= 0 && length <= maxLength && position >= 0 && (position < length || position == 0) && clearLimit <= maxLength && clearIndex >= 0 && clearIndex <= maxLength;
}

void FeedbackDelay::setDelayLength (int d)
{
    // The line in use bounds the length, so no read or write can leave it.
    length = std::min (std::max (d, kMinDelayLength), maxLength);
    position = position % length;
    clearLimit = std::max (clearLimit, length);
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
    position = length > 0 ? position % length : 0;
    clearLimit = maxLength;
}

}
