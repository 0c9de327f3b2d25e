#pragma once

#include "dsp/simd/Vector.h"

#include <type_traits>

namespace SPKit
{

/** How a stage's all-pass sections are computed. */
enum class HalfBandKernel
{
    skewedLanes, ///< four sections per vector in a pipeline, the same arithmetic as the plain recursion
    lookAhead    ///< both paths at two consecutive steps per vector, recursion spread over several steps
};

/** The two all-pass paths of a polyphase half-band stage, run at the stage's lower rate, for
    NumChannels channels with the same coefficients.

    Each path is a cascade of first-order sections (a + z^-1) / (1 + a z^-1); path 0 takes the even
    coefficients, path 1 the odd ones. The plain recursion computes y = (x - yPrevious) * a +
    xPrevious per section and sample in single precision. The vector kernels are written once for
    any vector type of the vector layer, one channel per group of four lanes; instantiated with
    plain lanes (Simd::ScalarLanes) a kernel is its own scalar reference, which every instruction
    set must match bit for bit. All kernels keep the same state in the same lane layout, so calls
    of different kernels and vector types may follow each other on one object. */
template <int NumCoefs, int NumChannels = 1>
class HalfBandAllPassPair
{
public:
    static_assert (NumCoefs >= 2 && NumCoefs % 2 == 0, "both paths need the same number of sections");

    /** The kernel that pays for this size: the exact pipeline over sections is bound by the
        latency of one section per step, which only the steepest stage, running at the lowest
        rate, can afford; the shorter cascades at the higher rates spread the recursion over
        several steps to find parallel work. */
    static constexpr HalfBandKernel kernel = NumCoefs % 4 == 0 && NumCoefs >= 16 ? HalfBandKernel::skewedLanes
                                                                                 : HalfBandKernel::lookAhead;

    /** Steps spanned by the look-ahead kernel's recursion, y[t] depending on y[t - depth]: two
        gives one chain per pair of steps, four gives two chains in alternate pairs, which the
        single section of the smallest stage needs to keep the processor busy. */
    static constexpr int lookAheadDepth = NumCoefs == 2 ? 4 : 2;

    /** Distance in floats between the state of one channel and the next. */
    static constexpr int channelStride = NumCoefs;

    /** Loads coefficients in design order (ascending, even ones for path 0), rounded to float. */
    void setCoefficients (const double* coefs)
    {
        for (int i = 0; i < NumCoefs; ++i)
            coefficients[laneOf (i / 2, i % 2)] = (float) coefs[i];

        if constexpr (kernel == HalfBandKernel::lookAhead)
        {
            for (int section = 0; section < NumCoefs / 2; ++section)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    // Powers of the rounded coefficient, evaluated in double and rounded once.
                    const double a = coefficients[laneOf (section, lane % 2)];
                    lookAheadConstants[section].a[lane] = (float) a;
                    lookAheadConstants[section].aSquared[lane] = (float) (a * a);
                    lookAheadConstants[section].aFourth[lane] = (float) (a * a * a * a);
                }
            }
        }
    }

    /** Clears the filter memories; the coefficients stay. */
    void clear()
    {
        for (int i = 0; i < NumChannels * NumCoefs; ++i)
        {
            previousInputs[i] = 0.0f;
            previousOutputs[i] = 0.0f;
        }
    }

    /** The plain recursion for one channel: for each step t, readInputs (t, path0In, path1In)
        supplies the path inputs and writeOutputs (t, path0Out, path1Out) receives the outputs. */
    template <typename ReadInputs, typename WriteOutputs>
    void runScalar (int channel, int numSteps, ReadInputs readInputs, WriteOutputs writeOutputs)
    {
        float* const inputMemory = previousInputs + channel * channelStride;
        float* const outputMemory = previousOutputs + channel * channelStride;

        for (int t = 0; t < numSteps; ++t)
        {
            float pathSignal[2];
            readInputs (t, pathSignal[0], pathSignal[1]);

            for (int path = 0; path < 2; ++path)
            {
                float x = pathSignal[path];

                for (int section = 0; section < NumCoefs / 2; ++section)
                {
                    const int lane = laneOf (section, path);
                    const float y = (x - outputMemory[lane]) * coefficients[lane] + inputMemory[lane];
                    inputMemory[lane] = x;
                    outputMemory[lane] = y;
                    x = y;
                }

                pathSignal[path] = x;
            }

            writeOutputs (t, pathSignal[0], pathSignal[1]);
        }
    }

    /** The section pipeline over all channels at once, equal to runScalar bit for bit (see
        HalfBandAllPassSkewedLanes.h). makeInput (t, lastVectorOutputs) returns the first vector's
        inputs: per group, the path inputs for step t in lanes 0 and 1, lanes 0 and 1 of
        lastVectorOutputs in lanes 2 and 3. writeOutputs (t, v) receives the path outputs for step t
        in lanes 2 and 3 of each group of v. */
    template <typename V, typename MakeInput, typename WriteOutputs>
    void runSkewedLanes (int numSteps, MakeInput makeInput, WriteOutputs writeOutputs);

    /** Pairs of steps of all channels at once, equal to runScalar up to rounding (see
        HalfBandAllPassLookAhead.h): loadPair (p) returns the inputs of steps 2p and 2p+1 as
        (path 0, path 1, path 0, path 1) in each group, and storePair (p, v) receives the outputs
        in the same layout, or storeTwoPairs (p, v, w) those of pairs p and p+1. An odd last step
        runs the same recursion one step at a time with readInputs (channel, t, path0, path1) and
        writeOutputs (channel, t, path0, path1). */
    template <typename V, typename LoadPair, typename StorePair, typename StoreTwoPairs, typename ReadInputs, typename WriteOutputs>
    void runLookAhead (int numSteps, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs, ReadInputs readInputs, WriteOutputs writeOutputs);

    //==============================================================================
    // A block may also run in pieces, so that a chain of stages can pass small pieces on while
    // they are still in the cache: beginRun loads the filter memory into a run, each continueRun
    // carries the pipeline on to a later iteration, and endRun stores the memory back. Every
    // element sees the same operations as in one runSkewedLanes or runLookAhead call over the
    // whole block, however the block is cut.

    static constexpr int numVectors = NumCoefs / 4;
    static constexpr int numSections = NumCoefs / 2;

    /** The skewed lanes' registers while a block runs in pieces. */
    template <typename V>
    struct SkewedRun
    {
        /** Iterations (steps) the last vector's output trails the input by. */
        static constexpr int pipelineDelay = 2 * numVectors - 1;
        static constexpr int stepsPerIteration = 1;
        using Vector = V;

        V coef[numVectors > 0 ? numVectors : 1];
        V xPrevious[numVectors > 0 ? numVectors : 1];
        V yPrevious[numVectors > 0 ? numVectors : 1];
        int numIterations = 0;
        int iteration = 0;
    };

    /** The look-ahead kernel's registers while a block runs in pieces. */
    template <typename V>
    struct LookAheadRun
    {
        /** Iterations (pairs of steps) the last section's output trails the input by. */
        static constexpr int pipelineDelay = numSections - 1;
        static constexpr int stepsPerIteration = 2;
        using Vector = V;

        V inputPrevious;
        V uPrevious[numSections], vPrevious[numSections], yPrevious[numSections], yBeforePrevious[numSections];
        V a[numSections], aSquared[numSections], aFourth[numSections];
        int numIterations = 0;
        int iteration = 0;
    };

    /** The stepped kernel's registers while a block runs in pieces (see
        HalfBandAllPassStepped.h): two channels, a vector of four lanes per step. */
    template <typename V>
    struct SteppedRun
    {
        /** Iterations (steps) the last section's output trails the input by. */
        static constexpr int pipelineDelay = numSections - 1;
        static constexpr int stepsPerIteration = 1;
        using Vector = V;

        V inputPrevious;
        V uPrevious[numSections], vPrevious[numSections], vBeforePrevious[numSections];
        V yPrevious[numSections], yBack2[numSections], yBack3[numSections], yBack4[numSections];
        V a[numSections], aSquared[numSections], aFourth[numSections];
        int numIterations = 0;
        int iteration = 0;
    };

    /** The run of this stage's kernel for a block of the channels in vectors of type V. */
    template <typename V>
    using Run = std::conditional_t<kernel == HalfBandKernel::skewedLanes, SkewedRun<V>, LookAheadRun<V>>;

    /** Starts a block of numSteps steps (for look-ahead and stepped an even number) from the
        filter memory. */
    template <typename V>
    void beginRun (SkewedRun<V>& run, int numSteps) const;

    template <typename V>
    void beginRun (LookAheadRun<V>& run, int numSteps) const;

    template <typename V>
    void beginRun (SteppedRun<V>& run, int numSteps) const;

    /** Runs iterations up to endIteration (at most numIterations + pipelineDelay), with the
        callbacks of runSkewedLanes. */
    template <typename V, typename MakeInput, typename WriteOutputs>
    static void continueRun (SkewedRun<V>& run, int endIteration, MakeInput makeInput, WriteOutputs writeOutputs);

    /** Runs iterations up to endIteration (at most numIterations + pipelineDelay), with the
        callbacks of runLookAhead. */
    template <typename V, typename LoadPair, typename StorePair, typename StoreTwoPairs>
    static void continueRun (LookAheadRun<V>& run, int endIteration, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs);

    /** Runs iterations up to endIteration (at most numIterations + pipelineDelay): loadStep (t)
        returns the inputs of step t, loadTwoSteps (t, first, second) those of steps t and t + 1
        for an even t; storeStep (t, v) receives the outputs of step t, storeTwoSteps (t, v, w)
        those of steps t and t + 1. */
    template <typename V, typename LoadStep, typename LoadTwoSteps, typename StoreStep, typename StoreTwoSteps>
    static void continueRun (SteppedRun<V>& run, int endIteration, LoadStep loadStep, LoadTwoSteps loadTwoSteps, StoreStep storeStep, StoreTwoSteps storeTwoSteps);

    /** Stores the filter memory of a finished run. */
    template <typename V>
    void endRun (const SkewedRun<V>& run);

    template <typename V>
    void endRun (const LookAheadRun<V>& run);

    template <typename V>
    void endRun (const SteppedRun<V>& run);

    /** Steps of a run whose input the kernel has taken. */
    template <typename R>
    static int stepsTaken (const R& run) noexcept
    {
        const int taken = run.iteration < run.numIterations ? run.iteration : run.numIterations;
        return R::stepsPerIteration * taken;
    }

    /** Steps of a run whose outputs the kernel has written. */
    template <typename R>
    static int stepsDone (const R& run) noexcept
    {
        const int done = run.iteration - R::pipelineDelay;
        return R::stepsPerIteration * (done < 0 ? 0 : (done > run.numIterations ? run.numIterations : done));
    }

    /** The iteration to run to with inputs for stepsAvailable steps: the end of the block once it
        has all its inputs; otherwise, for look-ahead, one that leaves pairs of output pairs, so
        that output blocks of four steps stay whole, and for the stepped kernel an even one, so
        that its steps go in pairs. */
    template <typename R>
    static int iterationFor (const R& run, int stepsAvailable) noexcept
    {
        const int available = stepsAvailable / R::stepsPerIteration;

        if (available >= run.numIterations)
            return run.numIterations + R::pipelineDelay;

        if constexpr (std::is_same_v<R, LookAheadRun<typename R::Vector>>)
            if (available > R::pipelineDelay)
                return available - ((available - R::pipelineDelay) & 1);

        if constexpr (std::is_same_v<R, SteppedRun<typename R::Vector>>)
            return available & ~1;

        return available;
    }

private:
    /** State lane of a section: vector g holds sections g (lanes 0-1) and g + numVectors
        (lanes 2-3) of both paths; otherwise the sections simply follow each other. */
    static constexpr int laneOf (int section, int path)
    {
        if constexpr (kernel == HalfBandKernel::skewedLanes)
            return 4 * (section % numVectors) + 2 * (section / numVectors) + path;
        else
            return 2 * section + path;
    }

    alignas (16) float coefficients[NumCoefs] = {};
    alignas (16) float previousInputs[NumChannels * NumCoefs] = {};
    alignas (16) float previousOutputs[NumChannels * NumCoefs] = {};

    /** Per-section constants of the look-ahead kernel, laid out like its vectors (path 0, path 1,
        path 0, path 1). */
    struct LookAheadConstants
    {
        alignas (16) float a[4];
        alignas (16) float aSquared[4];
        alignas (16) float aFourth[4];
    };

    LookAheadConstants lookAheadConstants[kernel == HalfBandKernel::lookAhead ? NumCoefs / 2 : 1] = {};
};

}

#include "dsp/resampling/HalfBandAllPassLookAhead.h"
#include "dsp/resampling/HalfBandAllPassSkewedLanes.h"
#include "dsp/resampling/HalfBandAllPassStepped.h"
