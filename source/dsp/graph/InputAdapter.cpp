/*
 * Feeds a pull graph from memory the caller keeps: setSource lends a pointer and a count, and
 * successive process calls walk through it, so one block can be drained by several smaller pulls.
 */
#include "dsp/graph/InputAdapter.h"

#include <algorithm>

namespace SPKit
{

void InputAdapter::setSource (const float* p, int count)
{
    source = p;
    remaining = count;
}

void InputAdapter::process (float* buffer, int n)
{
    // Never read past the samples the caller said it holds.
    const int available = source != nullptr ? std::clamp (remaining, 0, std::max (n, 0)) : 0;

    // With 36 samples left, a pull of 64 copies 36 and zeroes the other 28.
    std::copy (source, source + available, buffer);
    std::fill (buffer + available, buffer + std::max (n, available), 0.0f);

    if (source != nullptr)
        source += available;

    remaining -= available;
}

void InputAdapter::setInput (Processor*)
{
}

void InputAdapter::setOutput (Processor*)
{
}

Processor* InputAdapter::getInput() const
{
    return nullptr;
}

void InputAdapter::setSamplingRate (float hz)
{
    samplingRate = hz;
}

float InputAdapter::getSamplingRate() const
{
    return samplingRate;
}

void InputAdapter::reset()
{
}

bool InputAdapter::invariant() const
{
    return true;
}

}
