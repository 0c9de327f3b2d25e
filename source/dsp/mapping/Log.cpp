#include "dsp/mapping/Log.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SPKit
{

namespace
{
// The biased exponent field of a float, its position, and the bias less one, so that the mantissa
// taken with the exponent of 1.0 (in [1, 2)) pairs with an exponent one below the true one.
constexpr std::uint32_t kExponentMask = 255;
constexpr int kExponentShift = 23;
constexpr int kExponentOffset = 128;

// Keeps the sign and the mantissa bits; the exponent of 1.0 goes in their place.
constexpr std::uint32_t kSignAndMantissaMask = 0x807FFFFF;
constexpr std::uint32_t kExponentOfOne = 0x3F800000;

// The quadratic through (1, 1) and (2, 2) that stands for 1 + log2 of the mantissa:
// -1/3 m^2 + 2 m - 2/3, with the nearest single-precision constants.
constexpr float kSquareCoefficient = -0.33333334f;
constexpr float kLinearCoefficient = 2.0f;
constexpr float kConstantTerm = -0.6666667f;

// ln 2, turning the base-2 logarithm into the natural one.
constexpr float kLn2 = 0.6931472f;
}

float Log::fastLog (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));

    const float exponent = (float) ((int) ((bits >> kExponentShift) & kExponentMask) - kExponentOffset);

    const std::uint32_t mantissaBits = (bits & kSignAndMantissaMask) | kExponentOfOne;
    float mantissa;
    std::memcpy (&mantissa, &mantissaBits, sizeof (mantissa));

    // Single-precision operations in exactly this order.
    return (exponent + ((mantissa * kSquareCoefficient + kLinearCoefficient) * mantissa + kConstantTerm)) * kLn2;
}

void Log::process (float* buffer, int n)
{
    Base::process (buffer, n);

    int i = 0;

#if defined(__SSE2__)
    // Four samples per step, each lane computing exactly the expression of fastLog.
    const __m128i exponentMask = _mm_set1_epi32 ((int) kExponentMask);
    const __m128i exponentOffset = _mm_set1_epi32 (kExponentOffset);
    const __m128i signAndMantissaMask = _mm_set1_epi32 ((int) kSignAndMantissaMask);
    const __m128i exponentOfOne = _mm_set1_epi32 ((int) kExponentOfOne);
    const __m128 squareCoefficient = _mm_set1_ps (kSquareCoefficient);
    const __m128 linearCoefficient = _mm_set1_ps (kLinearCoefficient);
    const __m128 constantTerm = _mm_set1_ps (kConstantTerm);
    const __m128 ln2 = _mm_set1_ps (kLn2);

    for (; i + 4 <= n; i += 4)
    {
        const __m128i bits = _mm_castps_si128 (_mm_loadu_ps (buffer + i));
        const __m128i biasedExponent = _mm_and_si128 (_mm_srli_epi32 (bits, kExponentShift), exponentMask);
        const __m128 exponent = _mm_cvtepi32_ps (_mm_sub_epi32 (biasedExponent, exponentOffset));
        const __m128 mantissa = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, signAndMantissaMask), exponentOfOne));

        const __m128 quadratic = _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (mantissa, squareCoefficient), linearCoefficient), mantissa), constantTerm);
        _mm_storeu_ps (buffer + i, _mm_mul_ps (_mm_add_ps (exponent, quadratic), ln2));
    }
#endif

    for (; i < n; ++i)
        buffer[i] = fastLog (buffer[i]);
}

}
