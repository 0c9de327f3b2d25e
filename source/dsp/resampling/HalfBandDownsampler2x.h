#pragma once

#include "dsp/resampling/ChannelViews.h"
#include "dsp/resampling/HalfBandAllPass.h"

namespace SPKit
{

/** Halves the sampling rate of NumChannels channels with a polyphase IIR half-band filter.

    Output t is the filtered signal at input sample 2t + 1: the mean of path 0 fed with the odd
    input samples and path 1 fed with the even ones. Holds no pointers and allocates nothing, so
    it can be placed in any 16-byte aligned memory. */
template <int NumCoefs, int NumChannels = 1>
class HalfBandDownsampler2x
{
public:
    /** Loads designed coefficients (see designHalfBandCoefficients). */
    void setCoefficients (const double* coefs)
    {
        filter.setCoefficients (coefs);
    }

    /** Clears the filter memories. */
    void clear()
    {
        filter.clear();
    }

    /** Writes numOutput samples to out from 2 * numOutput samples of in (one channel); out may
        equal in. */
    void process (float* out, const float* in, int numOutput)
    {
        static_assert (NumChannels == 1, "a single channel");
        processChannels<Simd::Float4> (out, 0, in, 0, numOutput);
    }

    /** The same for every channel with vector type V (one group of four lanes per channel):
        channel c reads in + c * inStride and writes out + c * outStride. */
    template <typename V>
    void processChannels (float* out, int outStride, const float* in, int inStride, int numOutput)
    {
        const PlanarChannels input{ const_cast<float*> (in), inStride };
        const PlanarChannels output{ out, outStride };

        if constexpr (Filter::kernel == HalfBandKernel::skewedLanes)
        {
            filter.template runSkewedLanes<V> (numOutput, skewedInput<V> (input), skewedOutput<V> (output));
        }
        else
        {
            filter.template runLookAhead<V> (
                numOutput,
                pairInput<V> (input),
                pairOutput<V> (output),
                twoPairOutput<V> (output),
                [in, inStride] (int channel, int t, float& path0, float& path1) SPKIT_KERNEL_LAMBDA
                {
                    path0 = in[channel * inStride + 2 * t + 1];
                    path1 = in[channel * inStride + 2 * t];
                },
                [out, outStride] (int channel, int t, float path0, float path1) SPKIT_KERNEL_LAMBDA
                {
                    out[channel * outStride + t] = (path0 + path1) * 0.5f;
                });
        }
    }

    /** The filter, whose run types (SkewedRun, SteppedRun) a block run in pieces keeps. */
    using AllPass = HalfBandAllPassPair<NumCoefs, NumChannels>;

    /** Starts a block of numOutput output samples (for a stepped run an even number) from the
        filter memory. */
    template <typename R>
    void beginRun (R& run, int numOutput) const
    {
        filter.beginRun (run, numOutput);
    }

    /** Carries run on as far as the first `available` input samples of the block allow; returns
        how many output samples of the block are written now. A skewed run reads the channels
        alternating and writes them planar, a stepped run reads them paired or alternating and
        writes them alternating (see ChannelViews.h). */
    template <typename R, typename Output, typename Input>
    static int continueRun (R& run, Output output, Input input, int available)
    {
        using V = typename R::Vector;
        const int end = AllPass::iterationFor (run, available / 2);

        if constexpr (std::is_same_v<R, typename AllPass::template SkewedRun<V>>)
        {
            AllPass::continueRun (run, end, skewedInput<V> (input), skewedOutput<V> (output));
        }
        else
        {
            AllPass::continueRun (
                run,
                end,
                [input] (int t) SPKIT_KERNEL_LAMBDA
                { return input.template downStep<V> (t); },
                [input] (int t, V& first, V& second) SPKIT_KERNEL_LAMBDA
                {
                    first = input.template downStep<V> (t);
                    second = input.template downStep<V> (t + 1);
                },
                [output] (int t, V outputs) SPKIT_KERNEL_LAMBDA
                {
                    // Lanes 0 and 2 get path 0 + path 1 of the two channels.
                    const V swapped = Simd::shuffle<1, 0, 3, 2> (outputs, outputs);
                    output.storeDownStep ((outputs + swapped) * V (0.5f), t);
                },
                [output] (int t, V first, V second) SPKIT_KERNEL_LAMBDA
                {
                    const V path0 = Simd::shuffle<0, 2, 0, 2> (first, second);
                    const V path1 = Simd::shuffle<1, 3, 1, 3> (first, second);
                    output.storeDownTwoSteps ((path0 + path1) * V (0.5f), t);
                });
        }

        return AllPass::stepsDone (run);
    }

    /** Input samples of the block the run has taken. */
    template <typename R>
    static int inputTaken (const R& run) noexcept
    {
        return 2 * AllPass::stepsTaken (run);
    }

    /** Stores the filter memory once the block is done. */
    template <typename R>
    void endRun (const R& run)
    {
        filter.endRun (run);
    }

    /** The plain recursion for one channel, kept as the reference of the filter itself. */
    void processScalar (float* out, const float* in, int numOutput, int channel = 0)
    {
        filter.runScalar (
            channel,
            numOutput,
            [in] (int t, float& path0, float& path1) SPKIT_KERNEL_LAMBDA
            {
                path0 = in[2 * t + 1];
                path1 = in[2 * t];
            },
            [out] (int t, float path0, float path1) SPKIT_KERNEL_LAMBDA
            {
                out[t] = (path0 + path1) * 0.5f;
            });
    }

private:
    using Filter = HalfBandAllPassPair<NumCoefs, NumChannels>;
    Filter filter;

    // What the kernels read and write, for any channel view.
    template <typename V, typename Input>
    static auto skewedInput (Input input)
    {
        return [input] (int t, V lastVectorOutputs) SPKIT_KERNEL_LAMBDA
        {
            // The pair arrives as (even, odd); path 0 takes the odd sample.
            return Simd::shuffle<1, 0, 0, 1> (input.template pair<V> (2 * t), lastVectorOutputs);
        };
    }

    template <typename V, typename Output>
    static auto skewedOutput (Output output)
    {
        return [output] (int t, V pathOutputs) SPKIT_KERNEL_LAMBDA
        {
            const V path0 = Simd::shuffle<2, 2, 2, 2> (pathOutputs, pathOutputs);
            const V path1 = Simd::shuffle<3, 3, 3, 3> (pathOutputs, pathOutputs);
            output.storeFirst ((path0 + path1) * V (0.5f), t);
        };
    }

    template <typename V, typename Input>
    static auto pairInput (Input input)
    {
        return [input] (int pair) SPKIT_KERNEL_LAMBDA
        {
            // Samples arrive as (even, odd, even, odd); path 0 takes the odd ones.
            const V samples = input.template four<V> (4 * pair);
            return Simd::shuffle<1, 0, 3, 2> (samples, samples);
        };
    }

    template <typename V, typename Output>
    static auto pairOutput (Output output)
    {
        return [output] (int pair, V outputs) SPKIT_KERNEL_LAMBDA
        {
            // Lanes 0 and 2 get path 0 + path 1 of the two steps.
            const V swapped = Simd::shuffle<1, 0, 3, 2> (outputs, outputs);
            const V mean = (outputs + swapped) * V (0.5f);
            output.storeLowPair (Simd::shuffle<0, 2, 0, 2> (mean, mean), 2 * pair);
        };
    }

    template <typename V, typename Output>
    static auto twoPairOutput (Output output)
    {
        return [output] (int pair, V first, V second) SPKIT_KERNEL_LAMBDA
        {
            const V path0 = Simd::shuffle<0, 2, 0, 2> (first, second);
            const V path1 = Simd::shuffle<1, 3, 1, 3> (first, second);
            output.storeFour ((path0 + path1) * V (0.5f), 2 * pair);
        };
    }
};

}
