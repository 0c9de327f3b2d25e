#pragma once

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
        const V half (0.5f);

        if constexpr (Filter::kernel == HalfBandKernel::skewedLanes)
        {
            filter.template runSkewedLanes<V> (
                numOutput,
                [in, inStride] (int t, V lastVectorOutputs) SPKIT_KERNEL_LAMBDA
                {
                    // The pair arrives as (even, odd); path 0 takes the odd sample.
                    return Simd::shuffle<1, 0, 0, 1> (Simd::loadLowPair<V> (in + 2 * t, inStride), lastVectorOutputs);
                },
                [out, outStride, half] (int t, V pathOutputs) SPKIT_KERNEL_LAMBDA
                {
                    const V path0 = Simd::shuffle<2, 2, 2, 2> (pathOutputs, pathOutputs);
                    const V path1 = Simd::shuffle<3, 3, 3, 3> (pathOutputs, pathOutputs);
                    Simd::storeFirst ((path0 + path1) * half, out + t, outStride);
                });
        }
        else
        {
            filter.template runLookAhead<V> (
                numOutput,
                [in, inStride] (int pair) SPKIT_KERNEL_LAMBDA
                {
                    // Samples arrive as (even, odd, even, odd); path 0 takes the odd ones.
                    const V samples = Simd::load<V> (in + 4 * pair, inStride);
                    return Simd::shuffle<1, 0, 3, 2> (samples, samples);
                },
                [out, outStride, half] (int pair, V outputs) SPKIT_KERNEL_LAMBDA
                {
                    // Lanes 0 and 2 get path 0 + path 1 of the two steps.
                    const V swapped = Simd::shuffle<1, 0, 3, 2> (outputs, outputs);
                    const V mean = (outputs + swapped) * half;
                    Simd::storeLowPair (Simd::shuffle<0, 2, 0, 2> (mean, mean), out + 2 * pair, outStride);
                },
                [out, outStride, half] (int pair, V first, V second) SPKIT_KERNEL_LAMBDA
                {
                    const V path0 = Simd::shuffle<0, 2, 0, 2> (first, second);
                    const V path1 = Simd::shuffle<1, 3, 1, 3> (first, second);
                    Simd::store ((path0 + path1) * half, out + 2 * pair, outStride);
                },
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
};

}
