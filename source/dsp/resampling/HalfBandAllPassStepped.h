#pragma once

#include "dsp/resampling/HalfBandAllPass.h"

#include <type_traits>

namespace SPKit
{

// The stepped kernel computes the look-ahead kernel's recursion (see HalfBandAllPassLookAhead.h)
// element by element, with the same operations in the same order, but holds a single step of
// both paths of two channels in a vector: (channel 0 path 0, channel 0 path 1, channel 1 path 0,
// channel 1 path 1). Then x[t-1], u[t-1], v[t-2] and y[t-2] (or y[t-4]) are whole earlier
// vectors, and no lanes need moving inside the recursion. Its state starts from the filter memory
// as the look-ahead kernel's does: x[t-1], u[t-1], v[t-1], y[t-1] from the memory, everything
// older zero. The sections run as a skewed pipeline over steps: in iteration i section k works on
// step i - k.

template <int NumCoefs, int NumChannels>
template <typename V>
void HalfBandAllPassPair<NumCoefs, NumChannels>::beginRun (SteppedRun<V>& run, int numSteps) const
{
    static_assert (NumChannels == 2 && Simd::Lanes<V>::count == 4, "both paths of two channels in one vector");
    static_assert (kernel == HalfBandKernel::lookAhead, "the look-ahead kernel's constants");

    const auto loadMemory = [] (const float* pathValues) SPKIT_KERNEL_LAMBDA
    {
        return Simd::shuffle<0, 1, 0, 1> (Simd::loadLowPair<V> (pathValues, 0), Simd::loadLowPair<V> (pathValues + channelStride, 0));
    };

    const V zero (0.0f);
    run.inputPrevious = loadMemory (previousInputs);

    for (int section = 0; section < numSections; ++section)
    {
        const V lastOutput = loadMemory (previousOutputs + laneOf (section, 0));
        run.uPrevious[section] = lastOutput;
        run.vPrevious[section] = lastOutput;
        run.vBeforePrevious[section] = zero;
        run.yPrevious[section] = lastOutput;
        run.yBack2[section] = zero;
        run.yBack3[section] = zero;
        run.yBack4[section] = zero;
        run.a[section] = Simd::load<V> (lookAheadConstants[section].a, 0);
        run.aSquared[section] = Simd::load<V> (lookAheadConstants[section].aSquared, 0);
        run.aFourth[section] = Simd::load<V> (lookAheadConstants[section].aFourth, 0);
    }

    run.numIterations = numSteps > 0 ? numSteps : 0;
    run.iteration = 0;
}

template <int NumCoefs, int NumChannels>
template <typename V, typename LoadStep, typename LoadTwoSteps, typename StoreStep, typename StoreTwoSteps>
void HalfBandAllPassPair<NumCoefs, NumChannels>::continueRun (SteppedRun<V>& run, int endIteration, LoadStep loadStep, LoadTwoSteps loadTwoSteps, StoreStep storeStep, StoreTwoSteps storeTwoSteps)
{
    constexpr int pipelineDelay = SteppedRun<V>::pipelineDelay;
    const int numSteps = run.numIterations;
    int iteration = run.iteration;

    if (iteration >= endIteration)
        return;

    // The state in locals, so that the compiler keeps what it can in registers.
    V inputPrevious = run.inputPrevious;
    V uPrevious[numSections], vPrevious[numSections], vBeforePrevious[numSections];
    V yPrevious[numSections], yBack2[numSections], yBack3[numSections], yBack4[numSections];

#pragma GCC unroll 8
    for (int section = 0; section < numSections; ++section)
    {
        uPrevious[section] = run.uPrevious[section];
        vPrevious[section] = run.vPrevious[section];
        vBeforePrevious[section] = run.vBeforePrevious[section];
        yPrevious[section] = run.yPrevious[section];
        yBack2[section] = run.yBack2[section];
        yBack3[section] = run.yBack3[section];
        yBack4[section] = run.yBack4[section];
    }

    // The constants are read from the run as memory operands: the state alone fills the registers.
    const V* const a = run.a;
    const V* const aSquared = run.aSquared;
    const V* const aFourth = run.aFourth;

    // Returns the last section's output, step it - (numSections - 1); input is step it's input.
    const auto iterate = [&] (int it, V input, auto partial) SPKIT_KERNEL_LAMBDA
    {
        V lastOutput = input;

        // Last section first, so that each reads what its predecessor did in the previous iteration.
#pragma GCC unroll 8
        for (int section = numSections - 1; section >= 0; --section)
        {
            if constexpr (decltype (partial)::value)
            {
                const int step = it - section;

                if (step < 0 || step >= numSteps)
                    continue;
            }

            V x, xPrevious;

            if (section == 0)
            {
                x = input;
                xPrevious = inputPrevious;
                inputPrevious = x;
            }
            else
            {
                x = yPrevious[section - 1];
                xPrevious = yBack2[section - 1];
            }

            const V u = x * a[section] + xPrevious;
            const V v = u - uPrevious[section] * a[section];
            V y;

            if constexpr (lookAheadDepth == 2)
            {
                y = v + yBack2[section] * aSquared[section];
            }
            else
            {
                const V w = v + vBeforePrevious[section] * aSquared[section];
                y = w + yBack4[section] * aFourth[section];
            }

            // The older values only where the recursion of depth four reads them, so that no
            // register is spent on carrying them along otherwise.
            if constexpr (lookAheadDepth != 2)
            {
                vBeforePrevious[section] = vPrevious[section];
                vPrevious[section] = v;
                yBack4[section] = yBack3[section];
                yBack3[section] = yBack2[section];
            }

            uPrevious[section] = u;
            yBack2[section] = yPrevious[section];
            yPrevious[section] = y;

            if (section == numSections - 1)
                lastOutput = y;
        }

        return lastOutput;
    };

    const auto inputOf = [&] (int it) SPKIT_KERNEL_LAMBDA
    {
        return it < numSteps ? loadStep (it) : V (0.0f);
    };

    // The pipeline fills over the first iterations of a block: no section outputs yet.
    for (; iteration < endIteration && iteration < pipelineDelay && iteration < numSteps; ++iteration)
        iterate (iteration, inputOf (iteration), std::true_type());

    // One step on its own if needed, so that the pairs of steps start at an even input step.
    if ((iteration & 1) != 0 && iteration < endIteration && iteration < numSteps)
    {
        const V output = iterate (iteration, inputOf (iteration), std::true_type());

        if (iteration >= pipelineDelay)
            storeStep (iteration - pipelineDelay, output);

        ++iteration;
    }

    // Two steps at a time: one load brings the inputs of both.
    for (; iteration + 1 < numSteps && iteration + 2 <= endIteration; iteration += 2)
    {
        V firstInput, secondInput;
        loadTwoSteps (iteration, firstInput, secondInput);
        const V first = iterate (iteration, firstInput, std::false_type());
        const V second = iterate (iteration + 1, secondInput, std::false_type());
        storeTwoSteps (iteration - pipelineDelay, first, second);
    }

    // A single step left over, and the pipeline draining at the end of the block.
    for (; iteration < endIteration; ++iteration)
    {
        const V output = iterate (iteration, inputOf (iteration), std::true_type());

        if (iteration >= pipelineDelay)
            storeStep (iteration - pipelineDelay, output);
    }

    run.iteration = iteration;
    run.inputPrevious = inputPrevious;

#pragma GCC unroll 8
    for (int section = 0; section < numSections; ++section)
    {
        run.uPrevious[section] = uPrevious[section];
        run.vPrevious[section] = vPrevious[section];
        run.vBeforePrevious[section] = vBeforePrevious[section];
        run.yPrevious[section] = yPrevious[section];
        run.yBack2[section] = yBack2[section];
        run.yBack3[section] = yBack3[section];
        run.yBack4[section] = yBack4[section];
    }
}

template <int NumCoefs, int NumChannels>
template <typename V>
void HalfBandAllPassPair<NumCoefs, NumChannels>::endRun (const SteppedRun<V>& run)
{
    if (run.numIterations <= 0)
        return;

    const auto storeMemory = [] (V v, float* pathValues) SPKIT_KERNEL_LAMBDA
    {
        Simd::storeLowPair (v, pathValues, 0);
        Simd::storeHighPair (v, pathValues + channelStride, 0);
    };

    storeMemory (run.inputPrevious, previousInputs);

    for (int section = 0; section < numSections; ++section)
    {
        if (section > 0)
            storeMemory (run.yPrevious[section - 1], previousInputs + laneOf (section, 0));

        storeMemory (run.yPrevious[section], previousOutputs + laneOf (section, 0));
    }
}

}
