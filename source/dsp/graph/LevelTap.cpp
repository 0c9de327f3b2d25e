#include "dsp/graph/LevelTap.h"

#include <cmath>

namespace SPKit
{

void LevelTap::process (float* buffer, int n)
{
    Base::process (buffer, n);

    // Four running maxima, so the comparisons do not wait on one another.
    float m[4] = { peak, 0.0f, 0.0f, 0.0f };
    int i = 0;

    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
            m[k] = std::fmax (m[k], std::fabs (buffer[i + k]));

    for (; i < n; ++i)
        m[0] = std::fmax (m[0], std::fabs (buffer[i]));

    peak = std::fmax (std::fmax (m[0], m[1]), std::fmax (m[2], m[3]));
}

float LevelTap::takePeak() noexcept
{
    const float p = peak;
    peak = 0.0f;
    return p;
}

}
