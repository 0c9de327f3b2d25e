// The pull of MultiOscillator and its plain scalar loop, the reference that the four-wide loop
// (MultiOscillatorSimd.cpp) matches sample for sample.

#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/MultiOscillatorKernels.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

using namespace MultiOscillatorKernels;

// Pulls come in pairs, and the second must ask for no more samples than the first rendered, since
// it only copies the work buffer and moves no phase or input.
void MultiOscillator::process (float* out, int n)
{
    if (rightChannelPending)
    {
        std::copy (buffer, buffer + std::max (n, 0), out);
        rightChannelPending = false;
        return;
    }

    // Set before the early return below, so an empty pull still counts as the first of its pair.
    rightChannelPending = true;
    inputControl (n);

    if (detuneInput != nullptr)
        detuneInput->process (detuneBuffer, n);

    if (n <= 0)
        return;

    prepareVibrato();

    if (vectorised && tableSize > 0)
    {
        renderVectorised (out, n); // steps the vibrato modulators itself, four-wide
    }
    else
    {
        // The modulators run even without a table, so their waves keep time through the silence.
        for (int k = 0; k < kNumModulators; ++k)
            vibrato[k].process (vibratoBuffers[k], n);

        if (tableSize == 0)
        {
            // No set attached yet: nothing to read.
            std::fill (out, out + n, 0.0f);
            std::fill (buffer, buffer + n, 0.0f);
        }
        else
        {
            renderScalar (out, n);
        }
    }

    finishPull (out, n);
}

// Needs n of at least 1, which process ensures, because it reads the first and last sample of both
// channels.
void MultiOscillator::finishPull (float* left, int n) noexcept
{
    float* const channels[] = { left, buffer };

    if (rampAsked)
    {
        // The step the phase change made, taken out at the first sample and less at each after.
        rampAsked = false;
        rampRemaining = rampLength;

        for (int c = 0; c < 2; ++c)
            rampOffset[c] = lastOutput[c] - channels[c][0];
    }

    if (rampRemaining > 0)
    {
        const int run = std::min (n, rampRemaining);
        // With rampLength 4 the offset is weighted 1, 3/4, 1/2, 1/4. If the last output was 0.4
        // and the new signal starts at 0.1, the offset 0.3 makes the first sample 0.4 again. A
        // ramp longer than the pull carries on in the next one through rampRemaining.
        const float step = 1.0f / (float) rampLength;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < run; ++i)
                channels[c][i] = channels[c][i] + rampOffset[c] * ((float) (rampRemaining - i) * step);

        rampRemaining -= run;
    }

    // Taken after the ramp, so a phase change during a ramp starts from what was really output.
    lastOutput[0] = left[n - 1];
    lastOutput[1] = buffer[n - 1];
}

void MultiOscillator::advanceModulators (int n)
{
    LFO* const modulators[] = { &vibrato[0], &vibrato[1], &vibrato[2], &vibrato[3] };
    static_assert (kNumModulators == 4, "the modulators are stepped four-wide");
    LFO::FourWide steps (modulators);

    for (int i = 0; i < n; ++i)
        steps.next();

    steps.storeTo (modulators);
}

void MultiOscillator::prepareVibrato()
{
    // At spread 0 all four voices get the same depth. At spread 0.1 q is 1/9, so voice 1 keeps 8/9
    // of the depth and voice 4 keeps 5/9.
    const float q = (vibratoSpread / (spreadSoftening + vibratoSpread)) / spreadDivisor;
    const float depth = vibratoDepth * (float) tableSize;

    for (int k = 1; k < kNumVoices; ++k)
        vibratoScale[k - 1] = (1.0f - (float) k * q) * vibratoLevel * depth;
}

void MultiOscillator::applyControl (int i, bool frequencyStep, bool detuneStep)
{
    if (frequencyStep)
    {
        // The order matters: setFrequency puts back the unlocked increments, and lockPhases then
        // bends them. Locking needs detune 0, where the voices share one speed and can hold fixed
        // offsets.
        setFrequency (getControlValues()[i]);

        if (detune == 0.0f)
            lockPhases();

        // Comes after the new frequency is stored, as the detune depends on it: 100 Hz with a
        // modulationFrequency of 8 gives 12 whole steps and a detune of 1/12.
        applyModulationFrequency();
    }

    // Runs last, so a detune input overrides the detune just derived from the modulation
    // frequency.
    if (detuneStep)
        setDetune (detuneBuffer[i]);
}

void MultiOscillator::renderScalar (float* left, int n)
{
    const auto w = (float) tableSize;
    // The largest float below the table size, so a clamped position truncates to the last index at
    // most.
    const float highestPosition = std::nextafter (w, 0.0f);
    const bool hasFrequencyInput = getFrequencyInput() != nullptr;
    float* right = buffer;

    for (int i = 0; i < n; ++i)
    {
        const bool frequencyStep = hasFrequencyInput && isControlSample();
        // Counted from the start of this pull, whereas the frequency follows isControlSample.
        const bool detuneStep = detuneInput != nullptr && i % kControlRateFactor == 0;

        if (frequencyStep || detuneStep)
            applyControl (i, frequencyStep, detuneStep);

        smoothedFundamental = smooth (fundamentalLevel, smoothedFundamental, levelCoefficient);
        smoothedOdd = smooth (oddLevel, smoothedOdd, levelCoefficient);
        smoothedEven = smooth (evenLevel, smoothedEven, levelCoefficient);

        // The fundamental, read at voice 0's phase before it advances.
        const float p = voicePhase[0];
        const int i0 = (int) p;
        const float frac = p - (float) i0;
        const int i1 = (i0 == tableSize - 1) ? 0 : ((float) i0 < p ? i0 + 1 : i0);
        const float fundamental = ((1.0f - frac) * sineTable[i0] + frac * sineTable[i1]) * (smoothedFundamental * fundamentalScale);
        left[i] = fundamental;
        right[i] = fundamental;

        for (int k = 0; k < kNumVoices; ++k)
        {
            // One subtraction is enough to wrap: updateIncrements caps a step at w, and phase
            // locking speeds a voice up by at most a quarter, to 0.625 w at half the sampling
            // rate.
            voicePhase[k] = voicePhase[k] + voiceIncrement[k];

            if (voicePhase[k] >= w)
                voicePhase[k] = voicePhase[k] - w;

            if (upperLevel == level)
                continue; // the top level is silent: only the phases move on

            const float offset = k == 0 ? 0.0f : vibratoScale[k - 1] * vibratoBuffers[k - 1][i];
            float x = voicePhase[k] + offset;

            if (x < 0.0f)
                x = x + w;

            if (x >= w)
                x = x - w;

            // Only a vibrato far beyond its range could still be outside the table here.
            x = x > 0.0f ? x : 0.0f;
            // Together with the line above this also catches NaN, which fails the first comparison
            // and becomes 0 before the conversion to int.
            x = x < highestPosition ? x : highestPosition;

            const int j0 = (int) x;
            const float u = x - (float) j0;
            int j1 = (float) j0 < x ? j0 + 1 : j0;

            if (j1 == tableSize)
                j1 = 0;

            const float mixLower = readTable (levelTables[0], j0, j1, u) * smoothedOdd + readTable (levelTables[2], j0, j1, u) * smoothedEven;
            const float mixUpper = readTable (levelTables[1], j0, j1, u) * smoothedOdd + readTable (levelTables[3], j0, j1, u) * smoothedEven;
            // With mixes 0.4 and 0.8 and a levelWeight of 0.25, v is 0.5.
            const float v = mixLower + levelWeight * (mixUpper - mixLower);

            left[i] = left[i] + leftGain[k] * v;
            right[i] = right[i] + rightGain[k] * v;
        }
    }
}

} // namespace SPKit
