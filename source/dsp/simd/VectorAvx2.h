#pragma once

// Two channels of four lanes in one AVX2 register: group 0 in the low 128 bits, group 1 in the
// high ones. Include only from a translation unit compiled for AVX2, and run its code only after
// the processor was found to have it (see dsp/simd/Dispatch.h).

#include "dsp/simd/Vector.h"

#if ! defined(__AVX2__)
#error "compile this translation unit with -mavx2"
#endif

#include <immintrin.h>

namespace SPKit
{
namespace Simd
{

/** Eight float lanes of AVX2. */
using Float8 = xsimd::batch<float, xsimd::avx2>;

/** Four float lanes for kernels of translation units built for AVX2. A type of its own: code
    instantiated there for Float4 would be compiled with AVX encodings under the same names as
    the baseline's, and the linker could keep either copy. */
using Float4Avx = xsimd::batch<float, xsimd::sse4_2>;

template <>
struct Lanes<Float4Avx>
{
    static constexpr int count = 4;

    static Float4Avx load (const float* p, int)
    {
        return _mm_loadu_ps (p);
    }
    static Float4Avx loadLowPair (const float* p, int)
    {
        return loadFloatPair (p);
    }
    static void store (Float4Avx v, float* p, int)
    {
        _mm_storeu_ps (p, v);
    }
    static void storeLowPair (Float4Avx v, float* p, int)
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (p), v);
    }
    static void storeHighPair (Float4Avx v, float* p, int)
    {
        _mm_storeh_pi (reinterpret_cast<__m64*> (p), v);
    }

    template <int A0, int A1, int B0, int B1>
    static Float4Avx shuffle (Float4Avx a, Float4Avx b)
    {
        return _mm_shuffle_ps (a, b, _MM_SHUFFLE (B1, B0, A1, A0));
    }
};

template <>
struct Lanes<Float8>
{
    static constexpr int count = 8;

    static __m128 lowPair (const float* p)
    {
        return loadFloatPair (p);
    }

    static __m128 lowHalf (Float8 v)
    {
        return _mm256_castps256_ps128 (v);
    }
    static __m128 highHalf (Float8 v)
    {
        return _mm256_extractf128_ps (v, 1);
    }

    static Float8 load (const float* p, int s)
    {
        // Groups next to each other (a block of samples) are one plain load.
        if (s == 4)
            return _mm256_loadu_ps (p);

        return _mm256_loadu2_m128 (p + s, p);
    }
    static Float8 loadLowPair (const float* p, int s)
    {
        return _mm256_set_m128 (lowPair (p + s), lowPair (p));
    }
    static Float8 broadcast (const float* p, int s)
    {
        return _mm256_set_m128 (_mm_set1_ps (p[s]), _mm_set1_ps (p[0]));
    }
    static void store (Float8 v, float* p, int s)
    {
        if (s == 4)
            _mm256_storeu_ps (p, v);
        else
            _mm256_storeu2_m128 (p + s, p, v);
    }

    static void storeLowPair (Float8 v, float* p, int s)
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (p), lowHalf (v));
        _mm_storel_pi (reinterpret_cast<__m64*> (p + s), highHalf (v));
    }

    static void storeHighPair (Float8 v, float* p, int s)
    {
        _mm_storeh_pi (reinterpret_cast<__m64*> (p), lowHalf (v));
        _mm_storeh_pi (reinterpret_cast<__m64*> (p + s), highHalf (v));
    }

    static void storeFirst (Float8 v, float* p, int s)
    {
        _mm_store_ss (p, lowHalf (v));
        _mm_store_ss (p + s, highHalf (v));
    }

    template <int A0, int A1, int B0, int B1>
    static Float8 shuffle (Float8 a, Float8 b)
    {
        return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (B1, B0, A1, A0));
    }

    static Float8 minSecondWins (Float8 a, Float8 b)
    {
        return _mm256_min_ps (a, b);
    }
    static Float8 maxSecondWins (Float8 a, Float8 b)
    {
        return _mm256_max_ps (a, b);
    }
    static Float8 absolute (Float8 a)
    {
        return xsimd::abs (a);
    }
    static Float8 divide (Float8 a, Float8 b)
    {
        return a / b;
    }
    static bool allLess (Float8 a, Float8 b)
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (a, b, _CMP_LT_OQ)) == 0xff;
    }
};

} // namespace Simd
} // namespace SPKit
