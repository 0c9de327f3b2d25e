#pragma once

#include "HalfBandAllPass.h"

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
#if SPKIT_HALFBAND_SSE
        if constexpr (HalfBandAllPassPair<NumCoefs>::usesSimd)
        {
            filter.runSimd (
                numInput,
                [in] (int t, __m128 firstGroupOutputs)
                {
                    return _mm_shuffle_ps (_mm_load1_ps (in + t), firstGroupOutputs, _MM_SHUFFLE (1, 0, 0, 0));
                },
                [out] (int t, __m128 pathOutputs)
                {
                    _mm_storeh_pi (reinterpret_cast<__m64*> (out + 2 * t), pathOutputs);
                });
            return;
        }
#endif
        processScalar (out, in, numInput);
    }

    /** Plain scalar version of process with identical results, kept as the reference. */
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
    HalfBandAllPassPair<NumCoefs> filter;
};

}
