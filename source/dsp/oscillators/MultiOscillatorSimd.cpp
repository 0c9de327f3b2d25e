// The four-wide loop of MultiOscillator: voice 0 and the fundamental run as in the scalar loop,
// voices 1 to 4 and their vibrato modulators run in the four lanes of vectors. The
// modulators are stepped inside the loop (their results do not depend on it), so their serial
// recursion overlaps with the table reads. The running state stays in registers and is handed
// back to the members only around the control steps that read or change it.

#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/MultiOscillatorKernels.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

using namespace MultiOscillatorKernels;
using Simd::Float4;
using Simd::Int4;

void MultiOscillator::renderVectorised (float* left, int n)
{
    const int lastIndex = tableSize - 1;
    const auto w = (float) tableSize;
    const bool hasFrequencyInput = getFrequencyInput() != nullptr;
    const bool hasDetuneInput = detuneInput != nullptr;
    float* const right = buffer;
    const float targetFundamental = fundamentalLevel;
    const float targetOdd = oddLevel;
    const float targetEven = evenLevel;

    const Float4 cycle (w);
    const Float4 zero (0.0f);
    const Float4 lastPosition (std::nextafter (w, 0.0f));
    const Int4 lastSample (lastIndex);
    const Int4 tableEnd (tableSize);
    const Float4 depths = Float4::load_aligned (vibratoScale);
    const Float4 leftGains = Float4::load_unaligned (leftGain + 1);
    const Float4 rightGains = Float4::load_unaligned (rightGain + 1);
    const float leftGain0 = leftGain[0];
    const float rightGain0 = rightGain[0];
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
    alignas (16) float leftParts[4];
    alignas (16) float rightParts[4];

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

        fundamentalSmoothed = smooth (targetFundamental, fundamentalSmoothed, coefficient);
        oddSmoothed = smooth (targetOdd, oddSmoothed, coefficient);
        evenSmoothed = smooth (targetEven, evenSmoothed, coefficient);

        // The fundamental, read at voice 0's phase before it advances.
        const int i0 = (int) phase0;
        const float frac = phase0 - (float) i0;
        const int i1 = (i0 == lastIndex) ? 0 : ((float) i0 < phase0 ? i0 + 1 : i0);
        const float fundamental = ((1.0f - frac) * sineTable[i0] + frac * sineTable[i1]) * (fundamentalSmoothed * fundamentalScale);

        phase0 = phase0 + increment0;

        if (phase0 >= w)
            phase0 = phase0 - w;

        phases = phases + increments;
        phases = phases - xsimd::select (phases >= cycle, cycle, zero);

        if (silentLevel)
        {
            left[i] = fundamental;
            right[i] = fundamental;
            continue; // the top level is silent: only the phases move on
        }

        // Voice 0: no vibrato.
        const int j0 = (int) phase0;
        const float u = phase0 - (float) j0;
        int j1 = (float) j0 < phase0 ? j0 + 1 : j0;

        if (j1 == tableSize)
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

        (leftGains * v).store_aligned (leftParts);
        (rightGains * v).store_aligned (rightParts);

        // Added voice after voice, as the scalar loop does.
        float sumLeft = fundamental + leftGain0 * v0;
        float sumRight = fundamental + rightGain0 * v0;

        for (int lane = 0; lane < 4; ++lane)
        {
            sumLeft = sumLeft + leftParts[lane];
            sumRight = sumRight + rightParts[lane];
        }

        left[i] = sumLeft;
        right[i] = sumRight;
    }

    voicePhase[0] = phase0;
    phases.store_unaligned (voicePhase + 1);
    smoothedFundamental = fundamentalSmoothed;
    smoothedOdd = oddSmoothed;
    smoothedEven = evenSmoothed;
}

} // namespace SPKit
