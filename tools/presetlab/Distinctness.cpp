#include "PresetLab.h"
#include "FrequencyAnalysis.h"

#include <algorithm>
#include <cmath>

// How different two presets sound, compared on the same keys: for each key of the note range,
// a coarse spectrogram (half-octave bands in frames of 85 ms over the hold and the tail) in dB
// below the preset's loudest cell. The distance of two presets is the root-mean-square
// difference of the cells where at least one of them sounds, so that a mere change of level
// counts for nothing, two short sounds are compared on their sound rather than on the silence
// after it, and a different tone, envelope or movement counts in dB.

namespace PresetLab
{
namespace
{
constexpr int kFrame = 4096;
constexpr float kLowestBandHz = 40.0f;
constexpr int kBands = 18; // half octaves from 40 Hz to 20 kHz

/** Cells more than this far below the loudest are silence alike. */
constexpr float kFloorDb = -60.0f;
} // namespace

Fingerprint fingerprint (const Render& range)
{
    const auto mono = monoOf (range.audio);
    const double noteSeconds = range.phrase.holdSeconds + range.phrase.tailSeconds;
    Fingerprint cells;

    int note = 0;
    for (const auto& e : range.phrase.events)
    {
        if (! e.on)
            continue;
        const int first = (int) (e.time * kSampleRate), framesPerNote = (int) (noteSeconds * kSampleRate) / kFrame;
        for (int f = 0; f < framesPerNote; ++f)
        {
            const int start = first + f * kFrame;
            const auto mag = magnitudes (mono, start, kFrame);
            for (int b = 0; b < kBands; ++b)
            {
                const float lo = kLowestBandHz * std::exp2 (0.5f * (float) b), hi = lo * std::sqrt (2.0f);
                const int k0 = (int) (lo * kFrame / kSampleRate), k1 = std::min ((int) mag.size(), std::max (k0 + 1, (int) (hi * kFrame / kSampleRate)));
                double energy = 0;
                for (int k = k0; k < k1; ++k)
                    energy += (double) mag[(size_t) k] * mag[(size_t) k];
                cells.push_back (toDb (std::sqrt (energy)));
            }
        }
        ++note;
    }
    jassert (note == kRangeNotes);

    const float loudest = *std::max_element (cells.begin(), cells.end());
    for (auto& c : cells)
        c = std::max (kFloorDb, c - loudest);
    return cells;
}

float distanceDb (const Fingerprint& a, const Fingerprint& b)
{
    double sum = 0;
    int sounding = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] > kFloorDb || b[i] > kFloorDb)
        {
            sum += (double) (a[i] - b[i]) * (a[i] - b[i]);
            ++sounding;
        }
    return (float) std::sqrt (sum / std::max (1, sounding));
}

} // namespace PresetLab
