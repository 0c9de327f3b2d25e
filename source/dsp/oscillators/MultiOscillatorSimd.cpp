// The four-wide loop of MultiOscillator: voice 0 and the fundamental run as in the scalar loop,
// voices 1 to 4 and their vibrato modulators run in the four lanes of SSE registers. The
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

    const __m128 cycle = _mm_set1_ps (w);
    const __m128 zero = _mm_setzero_ps();
    const __m128 lastPosition = _mm_set1_ps (std::nextafter (w, 0.0f));
    const __m128i lastSample = _mm_set1_epi32 (lastIndex);
    const __m128i tableEnd = _mm_set1_epi32 (tableSize);
    const __m128 depths = _mm_load_ps (vibratoScale);
    const __m128 leftGains = _mm_loadu_ps (leftGain + 1);
    const __m128 rightGains = _mm_loadu_ps (rightGain + 1);
    const float leftGain0 = leftGain[0];
    const float rightGain0 = rightGain[0];
    const float coefficient = levelCoefficient;

    float phase0 = voicePhase[0];
    float increment0 = voiceIncrement[0];
    __m128 phases = _mm_loadu_ps (voicePhase + 1);
    __m128 increments = _mm_loadu_ps (voiceIncrement + 1);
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
            _mm_storeu_ps (voicePhase + 1, phases);
            applyControl (i, frequencyStep, detuneStep);
            phase0 = voicePhase[0];
            increment0 = voiceIncrement[0];
            phases = _mm_loadu_ps (voicePhase + 1);
            increments = _mm_loadu_ps (voiceIncrement + 1);
            chooseTables();
        }

        const __m128 modulation = modulatorOutputs.next();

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

        phases = _mm_add_ps (phases, increments);
        phases = _mm_sub_ps (phases, _mm_and_ps (_mm_cmpge_ps (phases, cycle), cycle));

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
        __m128 x = _mm_add_ps (phases, _mm_mul_ps (depths, modulation));
        x = _mm_add_ps (x, _mm_and_ps (_mm_cmplt_ps (x, zero), cycle));
        x = _mm_sub_ps (x, _mm_and_ps (_mm_cmpge_ps (x, cycle), cycle));
        x = _mm_min_ps (_mm_max_ps (x, zero), lastPosition);

        const __m128i j0s = _mm_cvttps_epi32 (x); // the floor, x being at least 0
        const __m128 us = _mm_sub_ps (x, _mm_cvtepi32_ps (j0s));
        _mm_store_si128 (reinterpret_cast<__m128i*> (lower), j0s);

        // Where u is 0 the upper sample does not count, so j0 + 1 serves for ceil (x) except
        // at the table's last sample, which wraps to 0.
        __m128 values[4];
        const bool anyAtLastSample = _mm_movemask_epi8 (_mm_cmpeq_epi32 (j0s, lastSample)) != 0;

        if (! anyAtLastSample)
        {
            __m128 atLower[4], atUpper[4];
            gatherPairs (tables[0], lower, atLower[0], atUpper[0]);
            gatherPairs (tables[1], lower, atLower[1], atUpper[1]);
            gatherPairs (tables[2], lower, atLower[2], atUpper[2]);
            gatherPairs (tables[3], lower, atLower[3], atUpper[3]);

            values[0] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (atUpper[0], atLower[0]), us), atLower[0]);
            values[1] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (atUpper[1], atLower[1]), us), atLower[1]);
            values[2] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (atUpper[2], atLower[2]), us), atLower[2]);
            values[3] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (atUpper[3], atLower[3]), us), atLower[3]);
        }
        else
        {
            const __m128 floors = _mm_cvtepi32_ps (j0s);
            __m128i j1s = _mm_sub_epi32 (j0s, _mm_castps_si128 (_mm_cmplt_ps (floors, x)));
            j1s = _mm_andnot_si128 (_mm_cmpeq_epi32 (j1s, tableEnd), j1s);
            _mm_store_si128 (reinterpret_cast<__m128i*> (upper), j1s);

            for (int t = 0; t < 4; ++t)
            {
                __m128 atLower, atUpper;
                gather (tables[t], lower, upper, atLower, atUpper);
                values[t] = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (atUpper, atLower), us), atLower);
            }
        }

        const __m128 odd = _mm_set1_ps (oddSmoothed);
        const __m128 even = _mm_set1_ps (evenSmoothed);
        const __m128 mixLower = _mm_add_ps (_mm_mul_ps (values[0], odd), _mm_mul_ps (values[2], even));
        const __m128 mixUpper = _mm_add_ps (_mm_mul_ps (values[1], odd), _mm_mul_ps (values[3], even));
        const __m128 v = _mm_add_ps (mixLower, _mm_mul_ps (_mm_set1_ps (weight), _mm_sub_ps (mixUpper, mixLower)));

        _mm_store_ps (leftParts, _mm_mul_ps (leftGains, v));
        _mm_store_ps (rightParts, _mm_mul_ps (rightGains, v));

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
    _mm_storeu_ps (voicePhase + 1, phases);
    smoothedFundamental = fundamentalSmoothed;
    smoothedOdd = oddSmoothed;
    smoothedEven = evenSmoothed;
}

} // namespace SPKit
