// The four-wide loop of MultiOscillator: the fundamental runs as in the scalar loop, voices 1 to
// 4 and their vibrato modulators run in the four lanes of vectors. The modulators are stepped
// inside the loop (their results do not depend on it), so their serial recursion overlaps with the
// table reads. Every voice, voice 0 included, reads its four tables with two loads from the set's
// interleaved level pair. The running state stays in registers and is handed back to the members
// only around the control steps that read or change it; the samples between two control steps run
// without a call. Where the levels have settled, such a run first steps the phases and modulators
// and leaves every sample's read positions in the work arrays, then reads the tables for all its
// samples. The voices' values are then weighted and added up four samples at a time, each
// sample's sum in the scalar loop's order; smoothed levels that have settled are read as constants.

#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/MultiOscillatorKernels.h"
#include "dsp/graph/SameValue.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace SPKit
{

using namespace MultiOscillatorKernels;
using Simd::Float4;
using Simd::Int4;

void MultiOscillator::renderVectorised (float* left, int n)
{
    // A smoothed level whose next step gives back its own bits stays there for the whole pull:
    // its target and coefficient change only between pulls.
    const auto settled = [this] (float target, float smoothed)
    { return isSameValue (smooth (target, smoothed, levelCoefficient), smoothed); };

    if (settled (fundamentalLevel, smoothedFundamental) && settled (oddLevel, smoothedOdd) && settled (evenLevel, smoothedEven))
        renderVoices<true> (left, n);
    else
        renderVoices<false> (left, n);

    mixVoices (left, n);
}

template <bool levelsSettled>
void MultiOscillator::renderVoices (float* left, int n)
{
    const auto w = (float) tableSize;
    const float* const sine = sineTable;
    const bool hasFrequencyInput = getFrequencyInput() != nullptr;
    const bool hasDetuneInput = detuneInput != nullptr;
    const float targetFundamental = fundamentalLevel;
    const float targetOdd = oddLevel;
    const float targetEven = evenLevel;
    const float coefficient = levelCoefficient;

    const Float4 cycle (w);
    const Float4 zero (0.0f);
    const Float4 lastPosition (std::nextafter (w, 0.0f));
    const Float4 depths = Float4::load_aligned (vibratoScale);

    float phase0 = voicePhase[0];
    float increment0 = voiceIncrement[0];
    Float4 phases = Float4::load_unaligned (voicePhase + 1);
    Float4 increments = Float4::load_unaligned (voiceIncrement + 1);
    float fundamentalSmoothed = smoothedFundamental;
    float oddSmoothed = smoothedOdd;
    float evenSmoothed = smoothedEven;

    LFO* const modulators[] = { &vibrato[0], &vibrato[1], &vibrato[2], &vibrato[3] };
    LFO::FourWide modulatorOutputs (modulators);

    // The level and its tables change only with the frequency, at control steps.
    const float* pairs = nullptr;
    float weight = 0.0f;
    bool silentLevel = true;
    const auto chooseTables = [&]
    {
        pairs = levelPair;
        weight = levelWeight;
        silentLevel = upperLevel == level;
    };
    chooseTables();

    // One sample; Sounding is false on the silent top level, where only the phases move on.
    const auto renderSample = [&] (int i, auto sounding) SPKIT_KERNEL_LAMBDA
    {
        const Float4 modulation = modulatorOutputs.next();

        if constexpr (! levelsSettled)
        {
            fundamentalSmoothed = smooth (targetFundamental, fundamentalSmoothed, coefficient);
            oddSmoothed = smooth (targetOdd, oddSmoothed, coefficient);
            evenSmoothed = smooth (targetEven, evenSmoothed, coefficient);
        }

        // The fundamental, read at voice 0's phase before it advances. Where frac is 0 the upper
        // sample adds a zero, so i0 + 1 (the guard sample after the last) serves for every i0.
        const int i0 = (int) phase0;
        const float frac = phase0 - (float) i0;
        const float fundamental = ((1.0f - frac) * sine[i0] + frac * sine[i0 + 1]) * (fundamentalSmoothed * fundamentalScale);

        phase0 = phase0 + increment0;

        if (phase0 >= w)
            phase0 = phase0 - w;

        phases = phases + increments;
        phases = phases - xsimd::select (phases >= cycle, cycle, zero);

        left[i] = fundamental;
        silentAt[i] = ! decltype (sounding)::value;

        if constexpr (decltype (sounding)::value)
        {
            // Voices 1 to 4: read positions moved by the vibrato, wrapped once each way, kept inside the table.
            Float4 x = phases + depths * modulation;
            x = x + xsimd::select (x < zero, cycle, zero);
            x = x - xsimd::select (x >= cycle, cycle, zero);
            x = Simd::minSecondWins (Simd::maxSecondWins (x, zero), lastPosition);

            const Int4 j0s = xsimd::to_int (x); // truncation: the floor, x being at least 0
            (x - xsimd::to_float (j0s)).store_aligned (unisonFractions[i]);
            (j0s << 2).store_aligned (unisonOffsets[i]);
            firstVoicePositions[i] = phase0;
        }
    };

    // The table reads of one sample, given the positions the sample's first part left; no
    // sample depends on another here, so their loads overlap.
    const auto readVoices = [&] (int i) SPKIT_KERNEL_LAMBDA
    {
        // Each voice reads its four tables at j and j + 1 in two loads from the interleaved
        // level pair; the lanes hold odd T, odd T + 1, even T, even T + 1. Where u is 0 the
        // upper sample adds a zero (no table holds -0), so j + 1 serves for ceil (x)
        // everywhere, the guard sample standing for sample 0 after the last.
        const float* const levelPairs = pairs;
        const auto readVoice = [levelPairs] (int offset, Float4 u) SPKIT_KERNEL_LAMBDA
        {
            const Float4 atLower = Float4::load_aligned (levelPairs + offset);
            const Float4 atUpper = Float4::load_aligned (levelPairs + offset + 4);
            return (atUpper - atLower) * u + atLower;
        };

        const Float4 odd (oddSmoothed);
        const Float4 even (evenSmoothed);
        const Float4 weights (weight);

        // Voice 0: no vibrato. Lane 0 mixes level T, lane 1 level T + 1.
        const float position0 = firstVoicePositions[i];
        const int j0 = (int) position0;
        const Float4 values0 = readVoice (4 * j0, Float4 (position0 - (float) j0));
        const Float4 weighted0 = values0 * Simd::shuffle<0, 0, 0, 0> (odd, even);
        const Float4 mixes0 = weighted0 + Simd::shuffle<2, 3, 2, 3> (weighted0, weighted0);
        const Float4 v0 = mixes0 + weights * (Simd::shuffle<1, 1, 1, 1> (mixes0, mixes0) - mixes0);
        Simd::storeFirst (v0, firstVoiceValues + i, 0);

        const Float4 us = Float4::load_aligned (unisonFractions[i]);
        const int* const offsets = unisonOffsets[i];
        Float4 values1 = readVoice (offsets[0], Simd::shuffle<0, 0, 0, 0> (us, us));
        Float4 values2 = readVoice (offsets[1], Simd::shuffle<1, 1, 1, 1> (us, us));
        Float4 values3 = readVoice (offsets[2], Simd::shuffle<2, 2, 2, 2> (us, us));
        Float4 values4 = readVoice (offsets[3], Simd::shuffle<3, 3, 3, 3> (us, us));

        // Now one table per vector, voices 1 to 4 in the lanes.
        transpose (values1, values2, values3, values4);

        const Float4 mixLower = values1 * odd + values3 * even;
        const Float4 mixUpper = values2 * odd + values4 * even;
        const Float4 v = mixLower + weights * (mixUpper - mixLower);
        v.store_aligned (unisonValues[i]);
    };

    int i = 0;

    while (i < n)
    {
        const bool frequencyStep = hasFrequencyInput && isControlSample();
        const bool detuneStep = hasDetuneInput && i % kControlRateFactor == 0;

        if (frequencyStep || detuneStep)
        {
            voicePhase[0] = phase0;
            phases.store_unaligned (voicePhase + 1);
            applyControl (i, frequencyStep, detuneStep);
            phase0 = voicePhase[0];
            increment0 = voiceIncrement[0];
            phases = Float4::load_unaligned (voicePhase + 1);
            increments = Float4::load_unaligned (voiceIncrement + 1);
            chooseTables();
        }

        // The samples up to the next control step run without a call.
        int end = n;

        if (hasDetuneInput)
            end = std::min (end, (i / kControlRateFactor + 1) * kControlRateFactor);

        if (hasFrequencyInput)
        {
            end = hasRegularControlSamples() ? std::min (end, i + 1 + samplesUntilControlSample()) : i + 1;
            skipControlSamples (end - i - 1);
        }

        if (silentLevel)
        {
            for (; i < end; ++i)
                renderSample (i, std::false_type());
        }
        else
        {
            if constexpr (levelsSettled)
            {
                // The positions first, so that the serial recursions run without the reads'
                // long chains in between; then the reads, which overlap freely.
                const int begin = i;

                for (; i < end; ++i)
                    renderSample (i, std::true_type());

                for (int k = begin; k < end; ++k)
                    readVoices (k);
            }
            else
            {
                // The smoothed levels move every sample: each sample is read with its own.
                for (; i < end; ++i)
                {
                    renderSample (i, std::true_type());
                    readVoices (i);
                }
            }
        }
    }

    voicePhase[0] = phase0;
    phases.store_unaligned (voicePhase + 1);
    smoothedFundamental = fundamentalSmoothed;
    smoothedOdd = oddSmoothed;
    smoothedEven = evenSmoothed;
    modulatorOutputs.storeTo (modulators);
}

void MultiOscillator::mixVoices (float* left, int n)
{
    float* const right = buffer;
    const Float4 leftGains[] = { Float4 (leftGain[0]), Float4 (leftGain[1]), Float4 (leftGain[2]), Float4 (leftGain[3]), Float4 (leftGain[4]) };
    const Float4 rightGains[] = { Float4 (rightGain[0]), Float4 (rightGain[1]), Float4 (rightGain[2]), Float4 (rightGain[3]), Float4 (rightGain[4]) };

    // Each sample's sum starts from the fundamental and adds the voices one after another.
    const auto mixOne = [&] (int i)
    {
        if (silentAt[i])
        {
            right[i] = left[i];
            return;
        }

        float sumLeft = left[i] + leftGain[0] * firstVoiceValues[i];
        float sumRight = left[i] + rightGain[0] * firstVoiceValues[i];

        for (int k = 1; k < kNumVoices; ++k)
        {
            sumLeft = sumLeft + leftGain[k] * unisonValues[i][k - 1];
            sumRight = sumRight + rightGain[k] * unisonValues[i][k - 1];
        }

        left[i] = sumLeft;
        right[i] = sumRight;
    };

    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        if (silentAt[i] || silentAt[i + 1] || silentAt[i + 2] || silentAt[i + 3])
        {
            for (int j = i; j < i + 4; ++j)
                mixOne (j);

            continue;
        }

        // Four samples side by side: one vector per voice.
        Float4 voice1 = Float4::load_aligned (unisonValues[i]);
        Float4 voice2 = Float4::load_aligned (unisonValues[i + 1]);
        Float4 voice3 = Float4::load_aligned (unisonValues[i + 2]);
        Float4 voice4 = Float4::load_aligned (unisonValues[i + 3]);
        transpose (voice1, voice2, voice3, voice4);

        const Float4 fundamental = Float4::load_unaligned (left + i);
        const Float4 voice0 = Float4::load_aligned (firstVoiceValues + i);

        Float4 sumLeft = fundamental + leftGains[0] * voice0;
        Float4 sumRight = fundamental + rightGains[0] * voice0;
        sumLeft = sumLeft + leftGains[1] * voice1;
        sumRight = sumRight + rightGains[1] * voice1;
        sumLeft = sumLeft + leftGains[2] * voice2;
        sumRight = sumRight + rightGains[2] * voice2;
        sumLeft = sumLeft + leftGains[3] * voice3;
        sumRight = sumRight + rightGains[3] * voice3;
        sumLeft = sumLeft + leftGains[4] * voice4;
        sumRight = sumRight + rightGains[4] * voice4;

        sumLeft.store_unaligned (left + i);
        sumRight.store_unaligned (right + i);
    }

    for (; i < n; ++i)
        mixOne (i);
}

} // namespace SPKit
