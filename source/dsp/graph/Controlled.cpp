#include "dsp/graph/Controlled.h"
#include "dsp/graph/SameValue.h"
#include "dsp/graph/ScaleSamples.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace SPKit
{

namespace
{
/** True when adding a zero step leaves value as it is: a normal number or +0 (-0 would turn into
    +0, and a denormal into 0 under denormals-are-zero). */
bool holdsUnderZeroStep (float value) noexcept
{
    return std::isnormal (value) || isSameValue (value, 0.0f);
}

/** True when all count values have the bits of value. The bit differences are gathered four at a
    time and tested once per group: the runs are short and almost always hold, so an early exit
    per value would cost more than it saves. */
bool holdsValue (const float* values, int count, float value) noexcept
{
    uint32_t valueBits;
    std::memcpy (&valueBits, &value, sizeof (valueBits));
    int k = 0;

    for (; k + 4 <= count; k += 4)
    {
        uint32_t bits[4];
        std::memcpy (bits, values + k, sizeof (bits));

        if (((bits[0] ^ valueBits) | (bits[1] ^ valueBits) | (bits[2] ^ valueBits) | (bits[3] ^ valueBits)) != 0)
            return false;
    }

    for (; k < count; ++k)
        if (! isSameValue (values[k], value))
            return false;

    return true;
}
}

Controlled::Controlled()
{
    std::fill (controlValues, controlValues + kMaxBlockSize, kUnsetControlValue);
}

void Controlled::process (float* buffer, int n)
{
    Base::process (buffer, n);
    inputControl (n);
}

void Controlled::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);

    if (controlInput != nullptr)
        controlInput->setSamplingRate (hz * kControlRateScale);
}

void Controlled::inputControl (int n)
{
    if (controlInput == nullptr)
        return;

    assert (n <= kMaxBlockSize);

    if (firstCall)
    {
        target = 0.0f;
        segmentPosition = kControlRateFactor;
        firstCall = false;
    }

    // New control samples needed to cover this pull. The segment position is at least 1 between
    // calls, so this is never negative, and at most kMaxBlockSize / kControlRateFactor.
    const int controlCount = (int) std::ceil ((float) (n + segmentPosition - kControlRateFactor) * kControlRateScale);

    // Pulled values go to the back of the buffer and interpolated ones are written from the front;
    // the write position never passes the read position while n <= kMaxBlockSize.
    int readPosition = kMaxBlockSize - controlCount;
    controlInput->process (controlValues + readPosition, controlCount);

    if (holdsSteady (readPosition, n))
        return;

    steadyLength = 0;

    if (readsControlSamplesOnly && updateInterval > 0)
    {
        interpolateAtControlSamples (readPosition, n);
        return;
    }

    // The ramp's state in locals, so that it stays in registers while the values are written.
    float value = current, step = increment, end = target;
    int position = segmentPosition;
    int j = 0;

    // The rest of the running segment.
    for (; j < n && position < kControlRateFactor; ++j, ++position)
    {
        controlValues[j] = value;
        value = value + step;
    }

    // Whole segments. Each starts afresh from the previous control value, so the segments do not
    // wait on one another. A segment that steps by zero leaves a normal value or +0 as it is (-0
    // would turn into +0, and a denormal into 0 under denormals-are-zero), so it is written as
    // one run of that value.
    for (; j + kControlRateFactor <= n; j += kControlRateFactor)
    {
        value = end;
        end = controlValues[readPosition++];
        step = (end - value) * kControlRateScale;

        if (step == 0.0f && holdsUnderZeroStep (value))
        {
            float* const segment = controlValues + j;
            segment[0] = segment[1] = segment[2] = segment[3] = value;
            segment[4] = segment[5] = segment[6] = segment[7] = value;
            continue;
        }

        for (int k = 0; k < kControlRateFactor; ++k)
        {
            controlValues[j + k] = value;
            value = value + step;
        }
    }

    // The start of a segment the next pull finishes.
    if (j < n)
    {
        value = end;
        end = controlValues[readPosition++];
        step = (end - value) * kControlRateScale;
        position = 0;

        for (; j < n; ++j, ++position)
        {
            controlValues[j] = value;
            value = value + step;
        }
    }

    current = value;
    increment = step;
    target = end;
    segmentPosition = position;
}

bool Controlled::holdsSteady (int readPosition, int n)
{
    // The ramp stands still when the running segment steps by zero and every new control value
    // repeats the value it holds: then every sample the ramp would give is that value (see the
    // zero steps above), and this writes them in one run.
    const float value = current;

    if (! (increment == 0.0f && holdsUnderZeroStep (value) && isSameValue (target, value)))
        return false;

    const int controlCount = kMaxBlockSize - readPosition;

    if (! holdsValue (controlValues + readPosition, controlCount, value))
        return false;

    // Values a steady pull before left in place need not be written again; the pulled values at
    // the back of the buffer hold the same value too.
    const int written = isSameValue (steadyValue, value) ? steadyLength : 0;

    if (written < n)
        fillSamples (controlValues, written, n, value);

    steadyValue = value;
    steadyLength = std::max (written, n);

    // The state the segments would leave: each new one starts with the step (x - x) / 8, +0 for
    // the finite values held here.
    if (controlCount > 0)
        increment = 0.0f;

    segmentPosition += n - kControlRateFactor * controlCount;
    return true;
}

void Controlled::interpolateAtControlSamples (int readPosition, int n)
{
    // The same ramp as inputControl, sample for sample, but the value is only carried forward (by
    // the same additions in the same order) as far as the next sample that applies one, and to the
    // end of the pull. A segment starts afresh from the previous control value, so the value at
    // the end of a segment the pull runs past is never needed.
    float value = current, step = increment, end = target;
    int position = segmentPosition;
    int nextControlSample = samplesUntilControlSample();
    int j = 0;

    while (j < n)
    {
        // Whole segments that apply their control value at their first sample apply the value
        // they start from: no step is added before it. The last segment of the pull is left to
        // the steps below, which carry the ramp to the end of the pull.
        if (position == kControlRateFactor && updateInterval == kControlRateFactor)
        {
            for (; nextControlSample == j && j + kControlRateFactor < n; j += kControlRateFactor)
            {
                value = end;
                end = controlValues[readPosition++];
                controlValues[j] = value;
                nextControlSample += kControlRateFactor;
            }
        }

        if (position == kControlRateFactor)
        {
            value = end;
            end = controlValues[readPosition++];
            step = (end - value) * kControlRateScale;
            position = 0;
        }

        const int segmentEnd = std::min (n, j + kControlRateFactor - position);
        int at = j; // the sample whose ramp value is in value

        for (; nextControlSample < segmentEnd; nextControlSample += updateInterval)
        {
            for (; at < nextControlSample; ++at)
                value = value + step;

            controlValues[nextControlSample] = value;
        }

        if (segmentEnd == n)
            for (; at < n; ++at)
                value = value + step;

        position += segmentEnd - j;
        j = segmentEnd;
    }

    current = value;
    increment = step;
    target = end;
    segmentPosition = position;
}

void Controlled::setControlInput (Processor* p)
{
    controlInput = p;
    link (this, p, samplingRate * kControlRateScale);
}

Processor* Controlled::getControlInput() const
{
    return controlInput;
}

void Controlled::setUpdateInterval (int k)
{
    updateInterval = k;
    controlCounter = k;
}

int Controlled::getUpdateInterval() const
{
    return updateInterval;
}

}
