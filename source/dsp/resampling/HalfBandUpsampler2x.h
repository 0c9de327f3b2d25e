#pragma once

#include "dsp/resampling/ChannelViews.h"
#include "dsp/resampling/HalfBandAllPass.h"

namespace SPKit
{

/** Doubles the sampling rate of NumChannels channels with a polyphase IIR half-band filter.

    Output sample 2t is path 0 of the all-pass pair fed with input t, output 2t + 1 is path 1;
    the pass band has unity gain. Holds no pointers and allocates nothing, so it can be placed
    in any 16-byte aligned memory. */
template <int NumCoefs, int NumChannels = 1>
class HalfBandUpsampler2x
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

    /** Writes 2 * numInput samples to out from numInput samples of in (one channel); the
        buffers must not overlap. */
    void process (float* out, const float* in, int numInput)
    {
        static_assert (NumChannels == 1, "a single channel");
        processChannels<Simd::Float4> (out, 0, in, 0, numInput);
    }

    /** The same for every channel with vector type V (one group of four lanes per channel):
        channel c reads in + c * inStride and writes out + c * outStride. */
    template <typename V>
    void processChannels (float* out, int outStride, const float* in, int inStride, int numInput)
    {
        const PlanarChannels input{ const_cast<float*> (in), inStride };
        const PlanarChannels output{ out, outStride };

        if constexpr (Filter::kernel == HalfBandKernel::skewedLanes)
        {
            filter.template runSkewedLanes<V> (numInput, skewedInput<V> (input), skewedOutput<V> (output));
        }
        else
        {
            filter.template runLookAhead<V> (
                numInput,
                pairInput<V> (input),
                pairOutput<V> (output),
                twoPairOutput<V> (output),
                [in, inStride] (int channel, int t, float& path0, float& path1) SPKIT_KERNEL_LAMBDA
                {
                    path0 = in[channel * inStride + t];
                    path1 = in[channel * inStride + t];
                },
                [out, outStride] (int channel, int t, float path0, float path1) SPKIT_KERNEL_LAMBDA
                {
                    out[channel * outStride + 2 * t] = path0;
                    out[channel * outStride + 2 * t + 1] = path1;
                });
        }
    }

    /** The filter, whose run types (SkewedRun, SteppedRun) a block run in pieces keeps. */
    using AllPass = HalfBandAllPassPair<NumCoefs, NumChannels>;

    /** Starts a block of numInput input samples (for a stepped run an even number) from the
        filter memory. */
    template <typename R>
    void beginRun (R& run, int numInput) const
    {
        filter.beginRun (run, numInput);
    }

    /** Carries run on as far as the first `available` input samples of the block allow; returns
        how many output samples of the block are written now. A skewed run reads the channels
        planar and writes them paired, a stepped run reads and writes them paired (see
        ChannelViews.h). */
    template <typename R, typename Input>
    static int continueRun (R& run, PairedChannels output, Input input, int available)
    {
        using V = typename R::Vector;
        const int end = AllPass::iterationFor (run, available);

        if constexpr (std::is_same_v<R, typename AllPass::template SkewedRun<V>>)
        {
            AllPass::continueRun (run, end, skewedInput<V> (input), [output] (int t, V pathOutputs) SPKIT_KERNEL_LAMBDA
                                  { output.storeHighPair (pathOutputs, 2 * t); });
        }
        else
        {
            AllPass::continueRun (
                run,
                end,
                [input] (int t) SPKIT_KERNEL_LAMBDA
                { return input.template upStep<V> (t); },
                [input] (int t, V& first, V& second) SPKIT_KERNEL_LAMBDA
                { input.template upTwoSteps<V> (t, first, second); },
                [output] (int t, V outputs) SPKIT_KERNEL_LAMBDA
                { output.storeUpStep (outputs, t); },
                [output] (int t, V first, V second) SPKIT_KERNEL_LAMBDA
                {
                    output.storeUpStep (first, t);
                    output.storeUpStep (second, t + 1);
                });
        }

        return 2 * AllPass::stepsDone (run);
    }

    /** Input samples of the block the run has taken. */
    template <typename R>
    static int inputTaken (const R& run) noexcept
    {
        return AllPass::stepsTaken (run);
    }

    /** Stores the filter memory once the block is done. */
    template <typename R>
    void endRun (const R& run)
    {
        filter.endRun (run);
    }

    /** The plain recursion for one channel, kept as the reference of the filter itself. */
    void processScalar (float* out, const float* in, int numInput, int channel = 0)
    {
        filter.runScalar (
            channel,
            numInput,
            [in] (int t, float& path0, float& path1) SPKIT_KERNEL_LAMBDA
            {
                path0 = in[t];
                path1 = in[t];
            },
            [out] (int t, float path0, float path1) SPKIT_KERNEL_LAMBDA
            {
                out[2 * t] = path0;
                out[2 * t + 1] = path1;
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
            return Simd::shuffle<0, 0, 0, 1> (input.template broadcast<V> (t), lastVectorOutputs);
        };
    }

    template <typename V, typename Output>
    static auto skewedOutput (Output output)
    {
        return [output] (int t, V pathOutputs) SPKIT_KERNEL_LAMBDA
        {
            output.storeHighPair (pathOutputs, 2 * t);
        };
    }

    template <typename V, typename Input>
    static auto pairInput (Input input)
    {
        return [input] (int pair) SPKIT_KERNEL_LAMBDA
        {
            // Both paths take the same input: (x[t], x[t], x[t+1], x[t+1]).
            const V x = input.template pair<V> (2 * pair);
            return Simd::shuffle<0, 0, 1, 1> (x, x);
        };
    }

    template <typename V, typename Output>
    static auto pairOutput (Output output)
    {
        return [output] (int pair, V outputs) SPKIT_KERNEL_LAMBDA
        {
            output.storeFour (outputs, 4 * pair);
        };
    }

    template <typename V, typename Output>
    static auto twoPairOutput (Output output)
    {
        return [output] (int pair, V first, V second) SPKIT_KERNEL_LAMBDA
        {
            output.storeFour (first, 4 * pair);
            output.storeFour (second, 4 * pair + 4);
        };
    }
};

}
