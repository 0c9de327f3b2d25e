#pragma once

// What a listener notices in a rendered sound, measured: its level over time, its largest
// sample-to-sample step (a click), and the energy its spectrum holds above the signal (a burst
// or zipper noise).

#include "dsp/DspTestUtils.h"
#include "dsp/FourierTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SoundMeasures
{
/** The samples [from, from + n) of signal, cut to what it holds. */
inline std::vector<float> slice (const std::vector<float>& signal, size_t from, size_t n)
{
    from = std::min (from, signal.size());
    return std::vector<float> (signal.begin() + (long) from, signal.begin() + (long) std::min (signal.size(), from + n));
}

/** RMS level in dB of each successive window of window samples. */
inline std::vector<double> levelOverTimeDb (const std::vector<float>& signal, int window)
{
    std::vector<double> levels;

    for (size_t start = 0; start + (size_t) window <= signal.size(); start += (size_t) window)
        levels.push_back (SPKitTest::toDecibels (SPKitTest::rms (signal.data() + start, window)));

    return levels;
}

/** Largest magnitude of signal[i] - signal[i - 1] for i in [from, to). */
inline double largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    double largest = 0.0;

    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, signal.size()); ++i)
        largest = std::max (largest, (double) std::abs (signal[i] - signal[i - 1]));

    return largest;
}

/** Largest magnitude of signal[i] for i in [from, to). */
inline double peak (const std::vector<float>& signal, size_t from, size_t to)
{
    double largest = 0.0;

    for (size_t i = from; i < std::min (to, signal.size()); ++i)
        largest = std::max (largest, (double) std::abs (signal[i]));

    return largest;
}

/** Power per bin of signal under a Hann window; the length must be a power of two. */
inline std::vector<double> hannPowerPerBin (const std::vector<float>& signal)
{
    std::vector<float> windowed (signal);

    for (size_t i = 0; i < windowed.size(); ++i)
        windowed[i] *= (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) windowed.size()));

    return FourierTest::powerPerBin (windowed);
}

/** Highest power in the bins above frequencyHz relative to the strongest bin, in dB (Hann window;
    the length must be a power of two). */
inline double strongestAboveDb (const std::vector<float>& signal, double frequencyHz, double sampleRate)
{
    const auto power = hannPowerPerBin (signal);
    const size_t firstBin = (size_t) std::ceil (frequencyHz * (double) signal.size() / sampleRate);
    double strongest = 0.0, strongestAbove = 0.0;

    for (size_t k = 1; k < power.size(); ++k)
    {
        strongest = std::max (strongest, power[k]);

        if (k >= firstBin)
            strongestAbove = std::max (strongestAbove, power[k]);
    }

    return 10.0 * std::log10 (strongestAbove / strongest + 1.0e-300);
}

/** Energy of a periodic signal with fundamental f0 that lies more than clearanceHz from every
    harmonic (and above clearanceHz), relative to all its energy, in dB: what steps in a setting add
    between the partials. A Blackman-Harris window keeps the partials' own leakage below -90 dB;
    the length must be a power of two. */
inline double betweenHarmonicsDb (const std::vector<float>& signal, double f0, double sampleRate, double clearanceHz)
{
    std::vector<float> windowed (signal);
    const double n = (double) windowed.size();

    for (size_t i = 0; i < windowed.size(); ++i)
    {
        const double t = 2.0 * M_PI * (double) i / n;
        windowed[i] *= (float) (0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t));
    }

    const auto power = FourierTest::powerPerBin (windowed);
    double total = 0.0, between = 0.0;

    for (size_t k = 1; k < power.size(); ++k)
    {
        const double frequency = (double) k * sampleRate / n;
        total += power[k];

        if (frequency > clearanceHz && std::abs (frequency - std::round (frequency / f0) * f0) > clearanceHz)
            between += power[k];
    }

    return 10.0 * std::log10 (between / total + 1.0e-300);
}

/** Energy of the bins above frequencyHz, in dB (Hann window; the length must be a power of two). */
inline double energyAboveDb (const std::vector<float>& signal, double frequencyHz, double sampleRate)
{
    const auto power = hannPowerPerBin (signal);
    double sum = 0.0;

    for (size_t k = (size_t) std::ceil (frequencyHz * (double) signal.size() / sampleRate); k < power.size(); ++k)
        sum += power[k];

    return 10.0 * std::log10 (sum + 1.0e-300);
}
} // namespace SoundMeasures
