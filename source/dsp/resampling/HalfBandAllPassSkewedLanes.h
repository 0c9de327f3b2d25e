#pragma once

#include "dsp/resampling/HalfBandAllPass.h"

namespace SPKit
{

// The vector code runs the sections as a skewed pipeline. Vector g holds section g of both
// paths in lanes 0-1 and section g + G in lanes 2-3 (G vectors in all), so each vector takes
// its input from the previous vector's output of the previous step, and all vectors of a step
// are independent: lanes 0-1 of vector g work on sample t - g, lanes 2-3 on sample t - G - g.
// The last vector's lanes 2-3 therefore trail the input by 2G - 1 steps. To keep the filter
// exact (no added delay) each call fills the pipeline at its start and drains it at its end;
// in those steps a lane only updates its state while its sample lies inside the block, so
// every lane ends the call having processed exactly samples 0 .. n-1, as the scalar code does.
// Each group of four lanes is one channel; all channels share the pipeline's timing.
template <int NumCoefs, int NumChannels>
template <typename V>
void HalfBandAllPassPair<NumCoefs, NumChannels>::beginRun (SkewedRun<V>& run, int numSteps) const
{
    static_assert (Simd::groupsOf<V> == NumChannels, "one group of four lanes per channel");

#pragma GCC unroll 8
    for (int g = 0; g < numVectors; ++g)
    {
        run.coef[g] = Simd::load<V> (coefficients + 4 * g, 0);
        run.xPrevious[g] = Simd::load<V> (previousInputs + 4 * g, channelStride);
        run.yPrevious[g] = Simd::load<V> (previousOutputs + 4 * g, channelStride);
    }

    run.numIterations = numSteps > 0 ? numSteps : 0;
    run.iteration = 0;
}

template <int NumCoefs, int NumChannels>
template <typename V, typename MakeInput, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs, NumChannels>::continueRun (SkewedRun<V>& run, int endIteration, MakeInput makeInput, WriteOutputs writeOutputs)
{
    constexpr int pipelineDelay = SkewedRun<V>::pipelineDelay;
    const int numSteps = run.numIterations;
    int t = run.iteration;

    if (t >= endIteration)
        return;

    V coef[numVectors], xPrevious[numVectors], yPrevious[numVectors];

#pragma GCC unroll 8
    for (int g = 0; g < numVectors; ++g)
    {
        coef[g] = run.coef[g];
        xPrevious[g] = run.xPrevious[g];
        yPrevious[g] = run.yPrevious[g];
    }

    // Vectors run from last to first so that each reads its predecessor's previous-step output.
    const auto fullStep = [&] (int step) SPKIT_KERNEL_LAMBDA
    {
        const V wrapAround = yPrevious[numVectors - 1];

#pragma GCC unroll 8
        for (int g = numVectors - 1; g >= 0; --g)
        {
            const V x = g > 0 ? yPrevious[g - 1] : makeInput (step, wrapAround);
            const V y = (x - yPrevious[g]) * coef[g] + xPrevious[g];
            xPrevious[g] = x;
            yPrevious[g] = y;
        }
    };

    // Keeps the new value in the live halves of each group and the old one elsewhere.
    const auto keepLive = [] (bool lowLive, bool highLive, V updated, V kept) SPKIT_KERNEL_LAMBDA
    {
        if (lowLive && highLive)
            return updated;

        if (lowLive)
            return Simd::shuffle<0, 1, 2, 3> (updated, kept);

        if (highLive)
            return Simd::shuffle<0, 1, 2, 3> (kept, updated);

        return kept;
    };

    const auto partialStep = [&] (int step) SPKIT_KERNEL_LAMBDA
    {
        const V wrapAround = yPrevious[numVectors - 1];

#pragma GCC unroll 8
        for (int g = numVectors - 1; g >= 0; --g)
        {
            V x;

            if (g > 0)
                x = yPrevious[g - 1];
            else if (step < numSteps)
                x = makeInput (step, wrapAround);
            else
                x = Simd::shuffle<0, 1, 0, 1> (wrapAround, wrapAround);

            const V y = (x - yPrevious[g]) * coef[g] + xPrevious[g];

            // A half is live while its sample step - delay lies in 0 .. n-1.
            const int lowDelay = g;
            const int highDelay = numVectors + g;
            const bool lowLive = lowDelay <= step && step < lowDelay + numSteps;
            const bool highLive = highDelay <= step && step < highDelay + numSteps;
            xPrevious[g] = keepLive (lowLive, highLive, x, xPrevious[g]);
            yPrevious[g] = keepLive (lowLive, highLive, y, yPrevious[g]);
        }
    };

    for (; t < endIteration && t < pipelineDelay; ++t)
        partialStep (t);

    for (; t < endIteration && t < numSteps; ++t)
    {
        fullStep (t);
        writeOutputs (t - pipelineDelay, yPrevious[numVectors - 1]);
    }

    for (; t < endIteration; ++t)
    {
        partialStep (t);
        writeOutputs (t - pipelineDelay, yPrevious[numVectors - 1]);
    }

    run.iteration = t;

#pragma GCC unroll 8
    for (int g = 0; g < numVectors; ++g)
    {
        run.xPrevious[g] = xPrevious[g];
        run.yPrevious[g] = yPrevious[g];
    }
}

template <int NumCoefs, int NumChannels>
template <typename V>
void HalfBandAllPassPair<NumCoefs, NumChannels>::endRun (const SkewedRun<V>& run)
{
#pragma GCC unroll 8
    for (int g = 0; g < numVectors; ++g)
    {
        Simd::store (run.xPrevious[g], previousInputs + 4 * g, channelStride);
        Simd::store (run.yPrevious[g], previousOutputs + 4 * g, channelStride);
    }
}

template <int NumCoefs, int NumChannels>
template <typename V, typename MakeInput, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs, NumChannels>::runSkewedLanes (int numSteps, MakeInput makeInput, WriteOutputs writeOutputs)
{
    if (numSteps <= 0)
        return;

    SkewedRun<V> run;
    beginRun (run, numSteps);
    continueRun (run, numSteps + SkewedRun<V>::pipelineDelay, makeInput, writeOutputs);
    endRun (run);
}

}
