#include "dsp/delays/LineMemory.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace SPKit
{

namespace
{
/** Brings the whole pages inside bytes bytes at start into memory without changing them,
    where the system can; the zeroing that follows brings in whatever is left. */
void bringPagesIn (void* start, size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto pageSize = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    const auto first = ((std::uintptr_t) start + pageSize - 1) / pageSize * pageSize;
    const auto end = ((std::uintptr_t) start + bytes) / pageSize * pageSize;

    // Kernels before 5.14 refuse the request: the pages then come in as the unit first
    // writes them, as they did before.
    if (end > first)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_WRITE);
#else
    (void) start;
    (void) bytes;
#endif
}
}

void bringIntoMemory (float* samples, size_t numSamples)
{
    bringPagesIn (samples, numSamples * sizeof (float));
    std::fill (samples, samples + numSamples, 0.0f);
}

std::unique_ptr<float[]> allocateLine (size_t numSamples)
{
    std::unique_ptr<float[]> line (new float[numSamples]);
    bringIntoMemory (line.get(), numSamples);
    return line;
}

}
