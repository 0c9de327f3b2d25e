#pragma once

#include "dsp/resampling/HalfBandAllPass.h"

namespace SPKit
{

/** Doubles the sampling rate of one channel with a polyphase IIR half-band filter.

    Output sample 2t is path 0 of the all-pass pair fed with input t, output 2t + 1 is path 1;
    the pass band has unity gain. Holds no pointers and allocates nothing, so it can be placed
    in any 16-byte aligned memory. */
template <int NumCoefs>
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

    /** Writes 2 * numInput samples to out from numInput samples of in; the buffers must not overlap. */
    void process (float* out, const float* in, int numInput)
    {
        const auto readInputs = [in] (int t, float& path0, float& path1)
        {
            path0 = in[t];
            path1 = in[t];
        };

        const auto writeOutputs = [out] (int t, float path0, float path1)
        {
            out[2 * t] = path0;
            out[2 * t + 1] = path1;
        };

#if SPKIT_HALFBAND_SSE
        if constexpr (Filter::kernel == HalfBandKernel::skewedLanes)
        {
            filter.runSkewedLanes (
                numInput,
                [in] (int t, __m128 lastVectorOutputs)
                {
                    return _mm_shuffle_ps (_mm_load1_ps (in + t), lastVectorOutputs, _MM_SHUFFLE (1, 0, 0, 0));
                },
                [out] (int t, __m128 pathOutputs)
                {
                    _mm_storeh_pi (reinterpret_cast<__m64*> (out + 2 * t), pathOutputs);
                });
            return;
        }

        if constexpr (Filter::kernel == HalfBandKernel::lookAhead)
        {
            filter.runLookAhead (
                numInput,
                [in] (int pair)
                {
                    // Both paths take the same input: (x[t], x[t], x[t+1], x[t+1]).
                    const __m128 x = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (in + 2 * pair)));
                    return _mm_unpacklo_ps (x, x);
                },
                [out] (int pair, __m128 outputs)
                {
                    _mm_storeu_ps (out + 4 * pair, outputs);
                },
                [out] (int pair, __m128 first, __m128 second)
                {
                    _mm_storeu_ps (out + 4 * pair, first);
                    _mm_storeu_ps (out + 4 * pair + 4, second);
                },
                readInputs,
                writeOutputs);
            return;
        }
#endif
        filter.runScalar (numInput, readInputs, writeOutputs);
    }

    /** Plain scalar version of process, kept as the reference. */
    void processScalar (float* out, const float* in, int numInput)
    {
        filter.runScalar (
            numInput,
            [in] (int t, float& path0, float& path1)
            {
                path0 = in[t];
                path1 = in[t];
            },
            [out] (int t, float path0, float path1)
            {
                out[2 * t] = path0;
                out[2 * t + 1] = path1;
            });
    }

private:
    using Filter = HalfBandAllPassPair<NumCoefs>;
    Filter filter;
};

}
