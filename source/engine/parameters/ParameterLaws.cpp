#include "engine/parameters/ParameterLaws.h"

#include <cmath>

// Every law keeps the single-precision order of operations the voice uses, so that a
// display shows exactly what is heard.

namespace Halvorn
{
namespace
{
constexpr float rateLawCentre = 0.5f;                // value that gives 1 Hz
constexpr float rateLawSpan = 10.0f;                 // natural-log units across the range
constexpr float levelLawTopGain = 15.84893f;         // +24 dB at the top of the range
constexpr float levelLawExponent = 3.9863141f;       // puts unity gain at the centre
constexpr float frequencyLawBaseHz = 8.17742f;       // MIDI note 0
constexpr float frequencyLawSemitoneSpan = 120.103f; // semitones across the range
constexpr float frequencyLawLowestSemitone = 16.0f;  // lowest note above note 0
constexpr float frequencyLawSemitone = 0.05732507f;  // ln(2) / 12
constexpr float cubicScale = (float) vibratoCubicScale;
constexpr float cubicOffset = (float) vibratoCubicOffset;
static_assert (cubicScale == 0.2359664f && cubicOffset == 0.02973647f, "the float law uses the nearest floats");
constexpr float vibratoLinearSlope = 5.0f;           // one semitone across the linear zone
constexpr float vibratoSemitoneDepth = 0.004166667f; // 1 / 240, one semitone of depth
} // namespace

float rateLaw (float value) noexcept
{
    return std::exp ((value - rateLawCentre) * rateLawSpan);
}

float levelLaw (float value) noexcept
{
    return levelLawTopGain * std::pow (value, levelLawExponent);
}

float frequencyLaw (float value) noexcept
{
    return frequencyLawBaseHz * std::exp ((frequencyLawSemitoneSpan * value + frequencyLawLowestSemitone) * frequencyLawSemitone);
}

float vibratoCubicDepth (float offset) noexcept
{
    const float cubed = std::pow (offset, 3.0f);
    if (offset > 0.0f)
        return cubed / cubicScale - cubicOffset;
    return cubed / cubicScale + cubicOffset;
}

float vibratoDepth (float value) noexcept
{
    const float offset = value - 0.5f;
    if (std::abs (offset) < vibratoLinearZone)
        return offset * vibratoLinearSlope * vibratoSemitoneDepth;
    return vibratoCubicDepth (offset);
}

} // namespace Halvorn
