#include "FrequencyAnalysis.h"

#include <algorithm>
#include <cmath>

namespace PresetLab
{
float toDb (double x)
{
    return (float) (20.0 * std::log10 (std::max (x, 1.0e-9)));
}

void fft (std::vector<std::complex<float>>& a)
{
    const size_t n = a.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const float angle = -2.0f * juce::MathConstants<float>::pi / (float) len;
        const std::complex<float> step (std::cos (angle), std::sin (angle));

        for (size_t i = 0; i < n; i += len)
        {
            std::complex<float> w (1.0f);
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

std::vector<float> monoOf (const juce::AudioBuffer<float>& b)
{
    std::vector<float> m ((size_t) b.getNumSamples());
    for (int i = 0; i < b.getNumSamples(); ++i)
        m[(size_t) i] = 0.5f * (b.getSample (0, i) + b.getSample (1, i));
    return m;
}

std::vector<float> magnitudes (const std::vector<float>& x, int start, int size)
{
    std::vector<std::complex<float>> a ((size_t) size);
    for (int i = 0; i < size; ++i)
    {
        const int s = start + i;
        const float w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
        a[(size_t) i] = (s >= 0 && s < (int) x.size()) ? x[(size_t) s] * w : 0.0f;
    }
    fft (a);
    std::vector<float> m ((size_t) size / 2);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = std::abs (a[i]);
    return m;
}

} // namespace PresetLab
