/*
 * Provides the level, mono and spectrum helpers that the analyses share. Spectra are left
 * unscaled, so a full-scale sine peaks near size / 4 and callers do their own scaling.
 */
#include "FrequencyAnalysis.h"

#include "dsp/FourierTransform.h"

#include <algorithm>
#include <cmath>

namespace PresetLab
{
float toDb (double x)
{
    return (float) (20.0 * std::log10 (std::max (x, 1.0e-9)));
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
    FourierTest::fft (a);
    // Real input mirrors its spectrum in the upper half, so only the bins below half the sample
    // rate are kept.
    std::vector<float> m ((size_t) size / 2);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = std::abs (a[i]);
    return m;
}

} // namespace PresetLab
