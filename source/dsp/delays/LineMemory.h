#pragma once

#include <cstddef>
#include <memory>

namespace SPKit
{

/** A delay line of numSamples samples, all zero and every page of it already in memory, so
    that the audio thread never faults a page of a new line in. Set-up only: it allocates,
    and where the system allows, brings the pages in with one call before zeroing them, which
    costs far less than faulting them in one by one. */
std::unique_ptr<float[]> allocateLine (size_t numSamples);

}
