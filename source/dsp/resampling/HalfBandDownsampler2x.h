#pragma once

#include "dsp/resampling/HalfBandAllPass.h"

namespace SPKit
{

/** Halves the sampling rate of one channel with a polyphase IIR half-band filter.

    Output t is the filtered signal at input sample 2t + 1: the mean of path 0 fed with the odd
    input samples and path 1 fed with the even ones. Holds no pointers and allocates nothing, so
    it can be placed in any 16-byte aligned memory. */
template <int NumCoefs>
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

    /** Writes numOutput samples to out from 2 * numOutput samples of in; out may equal in. */
    void process (float* out, const float* in, int numOutput)
    {
        const auto readInputs = [in] (int t, float& path0, float& path1)
        {
            path0 = in[2 * t + 1];
            path1 = in[2 * t];
        };

        const auto writeOutputs = [out] (int t, float path0, float path1)
        {
            out[t] = (path0 + path1) * 0.5f;
        };

#if SPKIT_HALFBAND_SSE
        if constexpr (Filter::kernel == HalfBandKernel::skewedLanes)
        {
            const __m128 half = _mm_set_ss (0.5f);

            filter.runSkewedLanes (
                numOutput,
                [in] (int t, __m128 lastVectorOutputs)
                {
                    // The pair arrives as (even, odd); path 0 takes the odd sample.
                    const __m128 pair = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (in + 2 * t));
                    return _mm_shuffle_ps (pair, lastVectorOutputs, _MM_SHUFFLE (1, 0, 0, 1));
                },
                [out, half] (int t, __m128 pathOutputs)
                {
                    const __m128 path0 = _mm_movehl_ps (pathOutputs, pathOutputs);
                    const __m128 path1 = _mm_shuffle_ps (path0, path0, _MM_SHUFFLE (1, 1, 1, 1));
                    _mm_store_ss (out + t, _mm_mul_ss (_mm_add_ss (path0, path1), half));
                });
            return;
        }

        if constexpr (Filter::kernel == HalfBandKernel::lookAhead)
        {
            const __m128 half = _mm_set1_ps (0.5f);

            filter.runLookAhead (
                numOutput,
                [in] (int pair)
                {
                    // Samples arrive as (even, odd, even, odd); path 0 takes the odd ones.
                    const __m128 samples = _mm_loadu_ps (in + 4 * pair);
                    return _mm_shuffle_ps (samples, samples, _MM_SHUFFLE (2, 3, 0, 1));
                },
                [out, half] (int pair, __m128 outputs)
                {
                    // Lanes 0 and 2 get path 0 + path 1 of the two steps.
                    const __m128 swapped = _mm_shuffle_ps (outputs, outputs, _MM_SHUFFLE (2, 3, 0, 1));
                    const __m128 mean = _mm_mul_ps (_mm_add_ps (outputs, swapped), half);
                    _mm_storel_pi (reinterpret_cast<__m64*> (out + 2 * pair), _mm_shuffle_ps (mean, mean, _MM_SHUFFLE (2, 0, 2, 0)));
                },
                [out, half] (int pair, __m128 first, __m128 second)
                {
                    const __m128 path0 = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
                    const __m128 path1 = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
                    _mm_storeu_ps (out + 2 * pair, _mm_mul_ps (_mm_add_ps (path0, path1), half));
                },
                readInputs,
                writeOutputs);
            return;
        }
#endif
        filter.runScalar (numOutput, readInputs, writeOutputs);
    }

    /** Plain scalar version of process, kept as the reference. */
    void processScalar (float* out, const float* in, int numOutput)
    {
        filter.runScalar (
            numOutput,
            [in] (int t, float& path0, float& path1)
            {
                path0 = in[2 * t + 1];
                path1 = in[2 * t];
            },
            [out] (int t, float path0, float path1)
            {
                out[t] = (path0 + path1) * 0.5f;
            });
    }

private:
    using Filter = HalfBandAllPassPair<NumCoefs>;
    Filter filter;
};

}
