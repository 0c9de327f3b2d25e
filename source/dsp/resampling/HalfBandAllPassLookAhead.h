#pragma once

#include "dsp/resampling/HalfBandAllPass.h"

#include <type_traits>

namespace SPKit
{

// Each section's recursion y[t] = u[t] - a y[t-1], with u[t] = a x[t] + x[t-1], is spread over
// more steps by multiplying numerator and denominator by (1 - a z^-1), and for depth four also by
// (1 + a^2 z^-2):
//     v[t] = u[t] - a u[t-1],   y[t] = v[t] + a^2 y[t-2]                        (depth two)
//     w[t] = v[t] + a^2 v[t-2], y[t] = w[t] + a^4 y[t-4]                        (depth four)
// The poles +-a (and +-ja) stay inside the unit circle, and a vector holding steps t and t+1 of
// both paths finds y[t-2] and y[t-4] in the same lanes of earlier vectors, so only the single
// multiply and add of the last line are loop-carried, once per two or four steps.
// The filter memory of the reference (x[t-1], y[t-1]) is all the past the recursion needs: with
// u[t-1] = v[t-1] = y[t-1] and y, v zero before that, the first steps equal those of the
// original recursion (substitute and the extra terms cancel); only the rounding differs.
//
// The sections run as a skewed pipeline over pairs: in iteration i section k works on pair i - k,
// taking the pair its predecessor finished in the iteration before, so the sections of one
// iteration are independent and the processor overlaps them. The pipeline fills at the start of
// each call and drains at its end; outside 0 .. numPairs-1 a section leaves its state alone.
template <int NumCoefs>
template <typename LoadPair, typename StorePair, typename StoreTwoPairs, typename ReadInputs, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs>::runLookAhead (int numSteps, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs, ReadInputs readInputs, WriteOutputs writeOutputs)
{
    constexpr int numSections = NumCoefs / 2;
    const int numPairs = std::max (numSteps, 0) / 2;

    if (numPairs > 0)
    {
        // Each holds a pair of steps; the later step, lanes 2-3, carries the filter memory.
        const __m128 zero = _mm_setzero_ps();
        const auto loadLaterStep = [zero] (const float* pathValues)
        {
            return _mm_loadh_pi (zero, reinterpret_cast<const __m64*> (pathValues));
        };

        // Section inputs come from the previous section's outputs: y of the last pair done and
        // of the pair before it. Only the first section keeps its own input memory; for the others
        // the previous input is the predecessor's previous output, as every kernel leaves them.
        __m128 inputPrevious = loadLaterStep (previousInputs);
        __m128 uPrevious[numSections], vPrevious[numSections], yPrevious[numSections], yBeforePrevious[numSections];

#pragma GCC unroll 8
        for (int section = 0; section < numSections; ++section)
        {
            const __m128 lastOutput = loadLaterStep (previousOutputs + laneOf (section, 0));
            uPrevious[section] = lastOutput;
            vPrevious[section] = lastOutput;
            yPrevious[section] = lastOutput;
            yBeforePrevious[section] = zero;
        }

        // Returns the last section's output, pair iteration - (numSections - 1).
        const auto iterate = [&] (int iteration, auto partial)
        {
            __m128 lastOutput = zero;

            // Last section first, so that each reads what its predecessor did in the previous iteration.
#pragma GCC unroll 8
            for (int section = numSections - 1; section >= 0; --section)
            {
                const int pair = iteration - section;

                if constexpr (decltype (partial)::value)
                {
                    if (pair < 0 || pair >= numPairs)
                        continue;
                }

                __m128 x, xPrevious;

                if (section == 0)
                {
                    x = loadPair (pair);
                    xPrevious = inputPrevious;
                    inputPrevious = x;
                }
                else
                {
                    x = yPrevious[section - 1];
                    xPrevious = yBeforePrevious[section - 1];
                }

                const LookAheadConstants& k = lookAheadConstants[section];
                const __m128 a = _mm_load_ps (k.a);

                // (x[t-1], x[t]) and (u[t-1], u[t]) for both paths.
                const __m128 xDelayed = _mm_shuffle_ps (xPrevious, x, _MM_SHUFFLE (1, 0, 3, 2));
                const __m128 u = _mm_add_ps (_mm_mul_ps (x, a), xDelayed);
                const __m128 uDelayed = _mm_shuffle_ps (uPrevious[section], u, _MM_SHUFFLE (1, 0, 3, 2));
                const __m128 v = _mm_sub_ps (u, _mm_mul_ps (uDelayed, a));
                __m128 y;

                if constexpr (lookAheadDepth == 2)
                {
                    y = _mm_add_ps (v, _mm_mul_ps (yPrevious[section], _mm_load_ps (k.aSquared)));
                }
                else
                {
                    const __m128 w = _mm_add_ps (v, _mm_mul_ps (vPrevious[section], _mm_load_ps (k.aSquared)));
                    y = _mm_add_ps (w, _mm_mul_ps (yBeforePrevious[section], _mm_load_ps (k.aFourth)));
                }

                uPrevious[section] = u;
                vPrevious[section] = v;
                yBeforePrevious[section] = yPrevious[section];
                yPrevious[section] = y;

                if (section == numSections - 1)
                    lastOutput = y;
            }

            return lastOutput;
        };

        constexpr int pipelineDelay = numSections - 1;
        int iteration = 0;

        for (; iteration < std::min (pipelineDelay, numPairs); ++iteration)
            iterate (iteration, std::true_type());

        // Two iterations at a time, so that outputs leave in blocks of four steps.
        for (; iteration + 1 < numPairs; iteration += 2)
        {
            const __m128 first = iterate (iteration, std::false_type());
            const __m128 second = iterate (iteration + 1, std::false_type());
            storeTwoPairs (iteration - pipelineDelay, first, second);
        }

        for (; iteration < numPairs + pipelineDelay; ++iteration)
        {
            const __m128 output = iterate (iteration, std::true_type());

            if (iteration >= pipelineDelay)
                storePair (iteration - pipelineDelay, output);
        }

        const auto storeLaterStep = [] (float* pathValues, __m128 pair)
        {
            _mm_storeh_pi (reinterpret_cast<__m64*> (pathValues), pair);
        };

        storeLaterStep (previousInputs, inputPrevious);

#pragma GCC unroll 8
        for (int section = 0; section < numSections; ++section)
        {
            if (section > 0)
                storeLaterStep (previousInputs + laneOf (section, 0), yPrevious[section - 1]);

            storeLaterStep (previousOutputs + laneOf (section, 0), yPrevious[section]);
        }
    }

    const int done = 2 * numPairs;

    if (done < numSteps)
        runScalar (
            numSteps - done,
            [&] (int t, float& path0, float& path1)
            { readInputs (done + t, path0, path1); },
            [&] (int t, float path0, float path1)
            { writeOutputs (done + t, path0, path1); });
}

}
