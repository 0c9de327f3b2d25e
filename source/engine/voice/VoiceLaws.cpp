#include "engine/voice/VoiceLaws.h"

#include "engine/parameters/NoteDurations.h"

#include <algorithm>
#include <cmath>

namespace Halvorn
{
namespace VoiceLaws
{
namespace
{
constexpr float kLongestTimeMs = 10000.0f; // the time law's top
constexpr float kMsPerMinute = 60000.0f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr float kSyncedTimeBeats = 8.0f;              // the synced time law's top
constexpr float kRatioOctaves = 20.0f;                // span of the ratio laws
constexpr float kLeastDetuneValue = 0.0001f;          // below it the unison is not detuned
constexpr float kDetuneScale = 0.01f;                 // n = 1 / (0.01 v^2): 100 at the top
constexpr float kLargestWholeDivisor = 2147483648.0f; // 2^31, the first float past int range
constexpr float kDriveTopGain = 64.0f;
constexpr float kDriveLeastGain = 0.01f;
constexpr float kDriveCurveShare = 0.9f;  // of the x^8 term
constexpr float kDriveLinearShare = 0.1f; // of the linear term
constexpr float kDriveLeastPostGain = 0.45f;
constexpr float kDrivePostGainScale = 0.5f;
constexpr int kLastEqualiserType = 6;
constexpr float kVelocityCentre = 0.7f;   // velocity with unity gain
constexpr float kVelocityRangeDb = 60.0f; // dB per unit of velocity at full sensitivity
constexpr float kConcertA = 440.0f;
constexpr int kConcertANote = 69;
} // namespace

float toParameterRange (float value) noexcept
{
    if (! (value > 0.0f))
        return 0.0f;

    return std::min (value, 1.0f);
}

float timeMs (float value) noexcept
{
    return kLongestTimeMs * std::pow (value, 3.0f);
}

float syncedTimeMs (float value, float tempo) noexcept
{
    return value * kMsPerMinute * kSyncedTimeBeats / tempo;
}

float syncedRateHz (float value, float tempo) noexcept
{
    return (tempo / kSecondsPerMinute) / noteDurationBeats[noteDurationIndex (value)];
}

float ratio (float value) noexcept
{
    return std::exp2 ((value - 0.5f) * kRatioOctaves);
}

float upperRatio (float value) noexcept
{
    return std::exp2 (((value * 0.5f + 0.5f) - 0.5f) * kRatioOctaves);
}

float detune (float value) noexcept
{
    if (value < kLeastDetuneValue)
        return 0.0f;

    const float divisor = 1.0f / (kDetuneScale * value * value);

    // Converting a float beyond the int range is undefined; such tiny values get no detune.
    if (! (divisor < kLargestWholeDivisor))
        return 0.0f;

    // Values above the range would give n = 0; the widest detune is then 1 / 1.
    return 1.0f / (float) std::max (1, (int) divisor);
}

float driveGain (float amount) noexcept
{
    return (kDriveCurveShare * std::pow (amount, 8.0f) + kDriveLinearShare * amount) * kDriveTopGain + kDriveLeastGain;
}

float drivePostGain (float gain) noexcept
{
    return std::max (kDriveLeastPostGain, kDrivePostGainScale / gain);
}

float balancedFeedback (float value, float ownLength, float otherLength) noexcept
{
    return otherLength < ownLength ? value * std::sqrt (otherLength / ownLength) : value;
}

int equaliserType (float value) noexcept
{
    const float scaled = value * (float) kLastEqualiserType;

    if (! (scaled > 0.0f))
        return 0;

    return std::min ((int) std::min (scaled, (float) kLastEqualiserType), kLastEqualiserType);
}

float velocityGain (float velocity, float sensitivity) noexcept
{
    return std::pow (10.0f, ((velocity - kVelocityCentre) * (kVelocityRangeDb * sensitivity)) / 20.0f);
}

float noteFrequency (int note) noexcept
{
    return kConcertA * std::exp2 ((float) (note - kConcertANote) / 12.0f);
}
} // namespace VoiceLaws

} // namespace Halvorn
