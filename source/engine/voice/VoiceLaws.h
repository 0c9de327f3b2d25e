#pragma once

namespace Halvorn
{
/** The value laws by which the voice turns normalised parameter values into unit settings.
    Single precision, in the order of operations the sound was tuned with. The laws the
    display texts share (rate, level, frequency, vibrato depth) live in engine/parameters. */
namespace VoiceLaws
{
/** A value from outside as the voice uses it: within [0, 1], NaN as 0. Hosts, learnt
    controllers and stored files can send anything; the laws below are only ever given this. */
float toParameterRange (float value) noexcept;

/** Time in ms: 10000 * v^3, 0 to 10 s. */
float timeMs (float value) noexcept;

/** Tempo-synced time in ms: v * 8 beats at tempo bpm. */
float syncedTimeMs (float value, float tempo) noexcept;

/** Tempo-synced rate in Hz: one cycle per note length of the value's entry. */
float syncedRateHz (float value, float tempo) noexcept;

/** Frequency ratio 2^((v - 0.5) * 20), ten octaves either way. */
float ratio (float value) noexcept;

/** Frequency ratio 2^(10 * v), computed as the upper half of ratio: 1 to ten octaves up. */
float upperRatio (float value) noexcept;

/** Unison detune 1 / n for a whole n, so the voices' ratios stay rational; 0 when the value
    is so small that n would not fit a 32-bit integer. */
float detune (float value) noexcept;

/** Gain into the drive's shaper for the amount x (0.1 to 1): (0.9 x^8 + 0.1 x) * 64 + 0.01. */
float driveGain (float amount) noexcept;

/** Gain after the shaper for a drive gain g: max (0.45, 0.5 / g), so louder drive is tamed. */
float drivePostGain (float gain) noexcept;

/** Feedback of a delay channel of length ownLength beside one of otherLength: v, lowered by
    sqrt (other / own) on the longer channel so that both fade at the same rate per second. */
float balancedFeedback (float value, float ownLength, float otherLength) noexcept;

/** The equaliser type (0..6) of a value, (int) (v * 6). */
int equaliserType (float value) noexcept;

/** Velocity gain: 60 * s * (velocity - 0.7) dB as a factor; 1 at velocity 0.7 for any s. */
float velocityGain (float velocity, float sensitivity) noexcept;

/** Note frequency in Hz: 440 * 2^((note - 69) / 12). */
float noteFrequency (int note) noexcept;
} // namespace VoiceLaws

} // namespace Halvorn
