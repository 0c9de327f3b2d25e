#pragma once

#include <cstddef>
#include <memory>

namespace SPKit
{

/** Zeroes the numSamples samples of a line with every page of them brought into memory, so
    that the audio thread never faults a page of the line in. Set-up only: where the system
    allows, the pages are brought in with one call before they are zeroed, which costs far
    less than faulting them in one by one. */
void bringIntoMemory (float* samples, size_t numSamples);

/** A new delay line of numSamples samples, brought into memory as bringIntoMemory does. */
std::unique_ptr<float[]> allocateLine (size_t numSamples);

}
