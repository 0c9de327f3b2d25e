// A program switch sounds the same whatever blocks the host renders in: the fade-out, the silent
// load and the fade-in of the new program run inside the blocks, not between them.

#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halvorn;
using VelmoraTest::ProcessorHarness;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kSettleSamples = 8000;
constexpr int kSwitchSamples = 12000;
constexpr int kWindow = 64;

/** Channel 0 of a switch from program 0 to program target while note 48 is held, rendered in
    blocks of blockSize. */
std::vector<float> renderSwitch (int target, int blockSize)
{
    ProcessorHarness harness;
    harness.prepare (kRate, blockSize);
    const auto noteOn = VelmoraTest::midiOf ({ { juce::MidiMessage::noteOn (1, 48, 1.0f), 0 } });
    harness.renderSamples (kSettleSamples, blockSize, noteOn);

    harness.processor->state.getProgramChangeManager().setTargetProgram (target);
    return harness.renderSamples (kSwitchSamples, blockSize);
}

double windowDb (const std::vector<float>& signal, size_t window)
{
    double sum = 0.0;

    for (size_t i = window * kWindow; i < (window + 1) * kWindow; ++i)
        sum += (double) signal[i] * signal[i];

    const double rms = std::sqrt (sum / kWindow);
    return rms > 1.0e-9 ? 20.0 * std::log10 (rms) : -180.0;
}
} // namespace

TEST (VelmoraAudioProcessor, ProgramSwitch_SoundsTheSameAtEveryHostBlockSize)
{
    // To a quieter, darker program: heard from the old one, the fade-in would be far too loud.
    for (const int target : { 94, 192 })
    {
        const auto reference = renderSwitch (target, 32);

        for (const int blockSize : { 64, 512, 2048, 4096, 8192 })
        {
            const auto out = renderSwitch (target, blockSize);
            double largestDifference = 0.0;
            size_t worstWindow = 0;

            for (size_t w = 0; w < (size_t) kSwitchSamples / kWindow; ++w)
            {
                const double expected = windowDb (reference, w);
                const double difference = std::abs (windowDb (out, w) - expected);

                if (expected > -60.0 && difference > largestDifference)
                {
                    largestDifference = difference;
                    worstWindow = w;
                }
            }

            EXPECT_LT (largestDifference, 0.5) << "program " << target << ", blocks of " << blockSize << ": level differs by " << largestDifference
                                               << " dB at sample " << worstWindow * kWindow << " (" << windowDb (out, worstWindow) << " dB instead of "
                                               << windowDb (reference, worstWindow) << " dB)";
        }
    }
}
