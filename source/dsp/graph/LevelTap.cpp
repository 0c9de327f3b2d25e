/*
 * Folds each pulled block into a peak that outlives the block until takePeak reads and clears it.
 */
#include "dsp/graph/LevelTap.h"

#include <cmath>

namespace SPKit
{

void LevelTap::process (float* buffer, int n)
{
    Base::process (buffer, n);

    // The old peak goes in as the floor, so the maximum spans several blocks.
    if (watching)
        peak = peakOf (buffer, n, peak);
}

void LevelTap::setWatching (bool shouldWatch) noexcept
{
    // Stopping leaves the peak gathered so far for takePeak.
    watching = shouldWatch;
}

float LevelTap::takePeak() noexcept
{
    const float p = peak;
    peak = 0.0f;
    return p;
}

float LevelTap::peakOf (const float* samples, int n, float floor) noexcept
{
    // Four running maxima, so the comparisons do not wait on one another.
    float m[4] = { floor, 0.0f, 0.0f, 0.0f };
    int i = 0;

    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
        {
            const float magnitude = std::fabs (samples[i + k]);
            // A NaN fails the comparison and leaves the maximum as it was.
            m[k] = magnitude > m[k] ? magnitude : m[k];
        }

    // With n = 6, samples 4 and 5 both go to m[0].
    for (; i < n; ++i)
    {
        const float magnitude = std::fabs (samples[i]);
        m[0] = magnitude > m[0] ? magnitude : m[0];
    }

    const float a = m[0] > m[1] ? m[0] : m[1];
    const float b = m[2] > m[3] ? m[2] : m[3];
    return a > b ? a : b;
}

}
