#pragma once

namespace Halvorn
{
/** Modulator rate in Hz: e^((v - 0.5) * 10), 1 Hz at the centre. */
float rateLaw (float value) noexcept;

/** Linear gain: 15.84893 * v^3.9863141, unity at the centre and +24 dB at the top. */
float levelLaw (float value) noexcept;

/** Filter frequency in Hz: 8.17742 * e^((120.103 * v + 16) * 0.05732507), about
    20 Hz to 20 kHz. */
float frequencyLaw (float value) noexcept;

/** Half-width around the vibrato centre in which the depth grows linearly. */
constexpr float vibratoLinearZone = 0.2f;

/** Divisor of the cubic vibrato law; it makes the depth reach 0.5 at either end. */
constexpr double vibratoCubicScale = 0.2359664;

/** Offset of the cubic vibrato law; it joins the cubic to the linear part. */
constexpr double vibratoCubicOffset = 0.02973647;

/** Vibrato depth (20 * 12 units per semitone) of an offset t = v - 0.5 from the
    centre, outside the linear zone: t^3 / 0.2359664 -+ 0.02973647. */
float vibratoCubicDepth (float offset) noexcept;

/** Vibrato depth of a normalised value: linear up to one semitone inside the linear
    zone, cubic outside, reaching half the scale at either end. */
float vibratoDepth (float value) noexcept;

} // namespace Halvorn
