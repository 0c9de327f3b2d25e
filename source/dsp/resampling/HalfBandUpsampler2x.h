#pragma once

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
        if constexpr (Filter::kernel == HalfBandKernel::skewedLanes)
        {
            filter.template runSkewedLanes<V> (
                numInput,
                [in, inStride] (int t, V lastVectorOutputs) SPKIT_KERNEL_LAMBDA
                {
                    return Simd::shuffle<0, 0, 0, 1> (Simd::broadcast<V> (in + t, inStride), lastVectorOutputs);
                },
                [out, outStride] (int t, V pathOutputs) SPKIT_KERNEL_LAMBDA
                {
                    Simd::storeHighPair (pathOutputs, out + 2 * t, outStride);
                });
        }
        else
        {
            filter.template runLookAhead<V> (
                numInput,
                [in, inStride] (int pair) SPKIT_KERNEL_LAMBDA
                {
                    // Both paths take the same input: (x[t], x[t], x[t+1], x[t+1]).
                    const V x = Simd::loadLowPair<V> (in + 2 * pair, inStride);
                    return Simd::shuffle<0, 0, 1, 1> (x, x);
                },
                [out, outStride] (int pair, V outputs) SPKIT_KERNEL_LAMBDA
                {
                    Simd::store (outputs, out + 4 * pair, outStride);
                },
                [out, outStride] (int pair, V first, V second) SPKIT_KERNEL_LAMBDA
                {
                    Simd::store (first, out + 4 * pair, outStride);
                    Simd::store (second, out + 4 * pair + 4, outStride);
                },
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
};

}
