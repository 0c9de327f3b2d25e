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
template <int NumCoefs, int NumChannels>
template <typename V>
void HalfBandAllPassPair<NumCoefs, NumChannels>::beginRun (LookAheadRun<V>& run, int numSteps) const
{
    static_assert (Simd::groupsOf<V> == NumChannels, "one group of four lanes per channel");

    // Each holds a pair of steps; the later step, lanes 2-3, carries the filter memory.
    const V zero (0.0f);
    const auto loadLaterStep = [zero] (const float* pathValues) SPKIT_KERNEL_LAMBDA
    {
        return Simd::shuffle<0, 1, 0, 1> (zero, Simd::loadLowPair<V> (pathValues, channelStride));
    };

    // Section inputs come from the previous section's outputs: y of the last pair done and
    // of the pair before it. Only the first section keeps its own input memory; for the others
    // the previous input is the predecessor's previous output, as every kernel leaves them.
    run.inputPrevious = loadLaterStep (previousInputs);

#pragma GCC unroll 8
    for (int section = 0; section < numSections; ++section)
    {
        const V lastOutput = loadLaterStep (previousOutputs + laneOf (section, 0));
        run.uPrevious[section] = lastOutput;
        run.vPrevious[section] = lastOutput;
        run.yPrevious[section] = lastOutput;
        run.yBeforePrevious[section] = zero;
        run.a[section] = Simd::load<V> (lookAheadConstants[section].a, 0);
        run.aSquared[section] = Simd::load<V> (lookAheadConstants[section].aSquared, 0);
        run.aFourth[section] = Simd::load<V> (lookAheadConstants[section].aFourth, 0);
    }

    run.numIterations = numSteps > 0 ? numSteps / 2 : 0;
    run.iteration = 0;
}

template <int NumCoefs, int NumChannels>
template <typename V, typename LoadPair, typename StorePair, typename StoreTwoPairs>
void HalfBandAllPassPair<NumCoefs, NumChannels>::continueRun (LookAheadRun<V>& run, int endIteration, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs)
{
    constexpr int pipelineDelay = LookAheadRun<V>::pipelineDelay;
    const int numPairs = run.numIterations;
    int iteration = run.iteration;

    if (iteration >= endIteration)
        return;

    // The registers in locals, so that they stay in registers: read through the run inside the
    // loop they would be reloaded every step, as the outputs might overlap them.
    const V zero (0.0f);
    V inputPrevious = run.inputPrevious;
    V uPrevious[numSections], vPrevious[numSections], yPrevious[numSections], yBeforePrevious[numSections];
    V a[numSections], aSquared[numSections], aFourth[numSections];

#pragma GCC unroll 8
    for (int section = 0; section < numSections; ++section)
    {
        uPrevious[section] = run.uPrevious[section];
        vPrevious[section] = run.vPrevious[section];
        yPrevious[section] = run.yPrevious[section];
        yBeforePrevious[section] = run.yBeforePrevious[section];
        a[section] = run.a[section];
        aSquared[section] = run.aSquared[section];
        aFourth[section] = run.aFourth[section];
    }

    // Returns the last section's output, pair iteration - (numSections - 1).
    const auto iterate = [&] (int it, auto partial) SPKIT_KERNEL_LAMBDA
    {
        V lastOutput = zero;

        // Last section first, so that each reads what its predecessor did in the previous iteration.
#pragma GCC unroll 8
        for (int section = numSections - 1; section >= 0; --section)
        {
            const int pair = it - section;

            if constexpr (decltype (partial)::value)
            {
                if (pair < 0 || pair >= numPairs)
                    continue;
            }

            V x, xPrevious;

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

            // (x[t-1], x[t]) and (u[t-1], u[t]) for both paths.
            const V xDelayed = Simd::shuffle<2, 3, 0, 1> (xPrevious, x);
            const V u = x * a[section] + xDelayed;
            const V uDelayed = Simd::shuffle<2, 3, 0, 1> (uPrevious[section], u);
            const V v = u - uDelayed * a[section];
            V y;

            if constexpr (lookAheadDepth == 2)
            {
                y = v + yPrevious[section] * aSquared[section];
            }
            else
            {
                const V w = v + vPrevious[section] * aSquared[section];
                y = w + yBeforePrevious[section] * aFourth[section];
            }

            uPrevious[section] = u;

            if constexpr (lookAheadDepth != 2)
                vPrevious[section] = v;
            yBeforePrevious[section] = yPrevious[section];
            yPrevious[section] = y;

            if (section == numSections - 1)
                lastOutput = y;
        }

        return lastOutput;
    };

    // The pipeline fills over the first iterations of a block: no section outputs yet.
    for (; iteration < endIteration && iteration < pipelineDelay && iteration < numPairs; ++iteration)
        iterate (iteration, std::true_type());

    // Two iterations at a time, so that outputs leave in blocks of four steps.
    for (; iteration + 1 < numPairs && iteration + 2 <= endIteration; iteration += 2)
    {
        const V first = iterate (iteration, std::false_type());
        const V second = iterate (iteration + 1, std::false_type());
        storeTwoPairs (iteration - pipelineDelay, first, second);
    }

    // A single iteration left over, and the pipeline draining at the end of the block.
    for (; iteration < endIteration; ++iteration)
    {
        const V output = iterate (iteration, std::true_type());

        if (iteration >= pipelineDelay)
            storePair (iteration - pipelineDelay, output);
    }

    run.iteration = iteration;
    run.inputPrevious = inputPrevious;

#pragma GCC unroll 8
    for (int section = 0; section < numSections; ++section)
    {
        run.uPrevious[section] = uPrevious[section];
        run.vPrevious[section] = vPrevious[section];
        run.yPrevious[section] = yPrevious[section];
        run.yBeforePrevious[section] = yBeforePrevious[section];
    }
}

template <int NumCoefs, int NumChannels>
template <typename V>
void HalfBandAllPassPair<NumCoefs, NumChannels>::endRun (const LookAheadRun<V>& run)
{
    if (run.numIterations <= 0)
        return;

    Simd::storeHighPair (run.inputPrevious, previousInputs, channelStride);

#pragma GCC unroll 8
    for (int section = 0; section < numSections; ++section)
    {
        if (section > 0)
            Simd::storeHighPair (run.yPrevious[section - 1], previousInputs + laneOf (section, 0), channelStride);

        Simd::storeHighPair (run.yPrevious[section], previousOutputs + laneOf (section, 0), channelStride);
    }
}

template <int NumCoefs, int NumChannels>
template <typename V, typename LoadPair, typename StorePair, typename StoreTwoPairs, typename ReadInputs, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs, NumChannels>::runLookAhead (int numSteps, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs, ReadInputs readInputs, WriteOutputs writeOutputs)
{
    const int numPairs = numSteps > 0 ? numSteps / 2 : 0;

    if (numPairs > 0)
    {
        LookAheadRun<V> run;
        beginRun (run, 2 * numPairs);
        continueRun (run, numPairs + LookAheadRun<V>::pipelineDelay, loadPair, storePair, storeTwoPairs);
        endRun (run);
    }

    const int done = 2 * numPairs;

    if (done < numSteps)
    {
        for (int channel = 0; channel < NumChannels; ++channel)
        {
            runScalar (
                channel,
                numSteps - done,
                [&] (int t, float& path0, float& path1)
                { readInputs (channel, done + t, path0, path1); },
                [&] (int t, float path0, float path1)
                { writeOutputs (channel, done + t, path0, path1); });
        }
    }
}

}
