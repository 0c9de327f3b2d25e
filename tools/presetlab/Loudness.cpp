#include "PresetLab.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Integrated loudness as broadcast meters measure it: each channel K-weighted (a high shelf
// for the head, then a high-pass), mean squares over 400 ms blocks overlapping by 75 %, blocks
// below -70 LUFS ignored, then blocks more than 10 LU below the level of the rest ignored.

namespace PresetLab
{
namespace
{
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;

    double process (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

static_assert (kSampleRate == 48000, "the K-weighting coefficients are those for 48 kHz");

/** The K-weighting pair at 48 kHz: +4 dB above about 1.5 kHz, and a high-pass at 38 Hz. */
Biquad headShelf()
{
    return { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
}

Biquad lowCut()
{
    return { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
}

constexpr double kBlockSeconds = 0.4, kBlockStepSeconds = 0.1;
constexpr double kAbsoluteGateLufs = -70.0, kRelativeGateLu = -10.0;

double lufsOf (double meanSquare)
{
    return -0.691 + 10.0 * std::log10 (std::max (meanSquare, 1.0e-20));
}
} // namespace

float integratedLoudness (const juce::AudioBuffer<float>& audio)
{
    const int n = audio.getNumSamples();
    std::vector<double> weightedSquares ((size_t) n, 0.0);

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto shelf = headShelf();
        auto cut = lowCut();
        for (int i = 0; i < n; ++i)
        {
            const double y = cut.process (shelf.process (audio.getSample (c, i)));
            weightedSquares[(size_t) i] += y * y;
        }
    }

    const int block = (int) (kBlockSeconds * kSampleRate), step = (int) (kBlockStepSeconds * kSampleRate);
    std::vector<double> blocks;
    for (int start = 0; start + block <= n; start += step)
    {
        double sum = 0;
        for (int i = start; i < start + block; ++i)
            sum += weightedSquares[(size_t) i];
        blocks.push_back (sum / block);
    }

    auto gatedMean = [&] (double gateLufs)
    {
        double sum = 0;
        int count = 0;
        for (const double b : blocks)
            if (lufsOf (b) > gateLufs)
            {
                sum += b;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };

    const double aboveSilence = gatedMean (kAbsoluteGateLufs);
    if (aboveSilence <= 0.0)
        return (float) kAbsoluteGateLufs;
    return (float) lufsOf (gatedMean (lufsOf (aboveSilence) + kRelativeGateLu));
}

} // namespace PresetLab
