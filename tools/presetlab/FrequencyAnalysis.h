#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>
#include <vector>

namespace PresetLab
{
/** Decibels of an amplitude or a magnitude, floored at -180 dB. */
float toDb (double x);

/** The mean of the two channels. */
std::vector<float> monoOf (const juce::AudioBuffer<float>& b);

/** Magnitude spectrum of a Hann-windowed frame starting at start; samples outside x count as 0. */
std::vector<float> magnitudes (const std::vector<float>& x, int start, int size);

} // namespace PresetLab
