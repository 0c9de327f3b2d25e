// The four-wide loop of MultiOscillator: voice 0 and the fundamental run as in the scalar loop,
// voices 1 to 4 and their vibrato modulators run in the four lanes of vectors. The
// modulators are stepped inside the loop (their results do not depend on it), so their serial
// recursion overlaps with the table reads. The running state stays in registers and is handed
// back to the members only around the control steps that read or change it. The voices' values
// are then weighted and added up four samples at a time, each sample's sum in the scalar loop's
// order; smoothed levels that have settled are read as constants.

#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/MultiOscillatorKernels.h"
#include "dsp/graph/SameValue.h"

#include <algorithm>
#include <cmath>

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
    const int size = tableSize;
    const int lastIndex = size - 1;
    const auto w = (float) size;
    const float* const sine = sineTable;
    const bool hasFrequencyInput = getFrequencyInput() != nullptr;
    const bool hasDetuneInput = detuneInput != nullptr;
    const float targetFundamental = fundamentalLevel;
    const float targetOdd = oddLevel;
    const float targetEven = evenLevel;

    const Float4 cycle (w);
    const Float4 zero (0.0f);
    const Float4 lastPosition (std::nextafter (w, 0.0f));
    const Int4 lastSample (lastIndex);
    const Int4 tableEnd (size);
    const Float4 depths = Float4::load_aligned (vibratoScale);
    const float coefficient = levelCoefficient;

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
    const float* tables[4];
    float weight = 0.0f;
    bool silentLevel = true;
    const auto chooseTables = [&]
    {
        std::copy (levelTables, levelTables + 4, tables);
        weight = levelWeight;
        silentLevel = upperLevel == level;
    };
    chooseTables();

    alignas (16) int lower[4];
    alignas (16) int upper[4];

    for (int i = 0; i < n; ++i)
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

        const Float4 modulation = modulatorOutputs.next();

        if constexpr (! levelsSettled)
        {
            fundamentalSmoothed = smooth (targetFundamental, fundamentalSmoothed, coefficient);
            oddSmoothed = smooth (targetOdd, oddSmoothed, coefficient);
            evenSmoothed = smooth (targetEven, evenSmoothed, coefficient);
        }

        // The fundamental, read at voice 0's phase before it advances.
        const int i0 = (int) phase0;
        const float frac = phase0 - (float) i0;
        const int i1 = (i0 == lastIndex) ? 0 : ((float) i0 < phase0 ? i0 + 1 : i0);
        const float fundamental = ((1.0f - frac) * sine[i0] + frac * sine[i1]) * (fundamentalSmoothed * fundamentalScale);

        phase0 = phase0 + increment0;

        if (phase0 >= w)
            phase0 = phase0 - w;

        phases = phases + increments;
        phases = phases - xsimd::select (phases >= cycle, cycle, zero);

        left[i] = fundamental;
        silentAt[i] = silentLevel;

        if (silentLevel)
            continue; // the top level is silent: only the phases move on

        // Voice 0: no vibrato.
        const int j0 = (int) phase0;
        const float u = phase0 - (float) j0;
        int j1 = (float) j0 < phase0 ? j0 + 1 : j0;

        if (j1 == size)
            j1 = 0;

        const float mixLower0 = readTable (tables[0], j0, j1, u) * oddSmoothed + readTable (tables[2], j0, j1, u) * evenSmoothed;
        const float mixUpper0 = readTable (tables[1], j0, j1, u) * oddSmoothed + readTable (tables[3], j0, j1, u) * evenSmoothed;
        const float v0 = mixLower0 + weight * (mixUpper0 - mixLower0);

        // Voices 1 to 4: read positions moved by the vibrato, wrapped once each way, kept inside the table.
        Float4 x = phases + depths * modulation;
        x = x + xsimd::select (x < zero, cycle, zero);
        x = x - xsimd::select (x >= cycle, cycle, zero);
        x = Simd::minSecondWins (Simd::maxSecondWins (x, zero), lastPosition);

        const Int4 j0s = xsimd::to_int (x); // truncation: the floor, x being at least 0
        const Float4 us = x - xsimd::to_float (j0s);
        j0s.store_aligned (lower);

        // Where u is 0 the upper sample does not count, so j0 + 1 serves for ceil (x) except
        // at the table's last sample, which wraps to 0.
        Float4 values[4];
        const bool anyAtLastSample = xsimd::any (j0s == lastSample);

        if (! anyAtLastSample)
        {
            Float4 atLower[4], atUpper[4];
            gatherPairs (tables[0], lower, atLower[0], atUpper[0]);
            gatherPairs (tables[1], lower, atLower[1], atUpper[1]);
            gatherPairs (tables[2], lower, atLower[2], atUpper[2]);
            gatherPairs (tables[3], lower, atLower[3], atUpper[3]);

            values[0] = (atUpper[0] - atLower[0]) * us + atLower[0];
            values[1] = (atUpper[1] - atLower[1]) * us + atLower[1];
            values[2] = (atUpper[2] - atLower[2]) * us + atLower[2];
            values[3] = (atUpper[3] - atLower[3]) * us + atLower[3];
        }
        else
        {
            // ceil (x), wrapped to 0 at the table's end.
            const Float4 floors = xsimd::to_float (j0s);
            Int4 j1s = j0s + xsimd::to_int (xsimd::select (floors < x, Float4 (1.0f), zero));
            j1s = xsimd::select (j1s == tableEnd, Int4 (0), j1s);
            j1s.store_aligned (upper);

            for (int t = 0; t < 4; ++t)
            {
                Float4 atLower, atUpper;
                gather (tables[t], lower, upper, atLower, atUpper);
                values[t] = (atUpper - atLower) * us + atLower;
            }
        }

        const Float4 odd (oddSmoothed);
        const Float4 even (evenSmoothed);
        const Float4 mixLower = values[0] * odd + values[2] * even;
        const Float4 mixUpper = values[1] * odd + values[3] * even;
        const Float4 v = mixLower + Float4 (weight) * (mixUpper - mixLower);

        firstVoiceValues[i] = v0;
        v.store_aligned (unisonValues[i]);
    }

    voicePhase[0] = phase0;
    phases.store_unaligned (voicePhase + 1);
    smoothedFundamental = fundamentalSmoothed;
    smoothedOdd = oddSmoothed;
    smoothedEven = evenSmoothed;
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
