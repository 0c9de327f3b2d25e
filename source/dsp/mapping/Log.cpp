#include "dsp/mapping/Log.h"

#include "dsp/simd/Vector.h"

#include <cstdint>
#include <cstring>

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

    // Four samples per step, each lane computing exactly the expression of fastLog.
    using Simd::Float4;
    using Simd::Int4;
    const Int4 exponentMask ((int32_t) kExponentMask);
    const Int4 exponentOffset (kExponentOffset);
    const Int4 signAndMantissaMask ((int32_t) kSignAndMantissaMask);
    const Int4 exponentOfOne ((int32_t) kExponentOfOne);
    const Float4 squareCoefficient (kSquareCoefficient);
    const Float4 linearCoefficient (kLinearCoefficient);
    const Float4 constantTerm (kConstantTerm);
    const Float4 ln2 (kLn2);

    for (; i + 4 <= n; i += 4)
    {
        const Int4 bits = xsimd::bitwise_cast<Int4> (Float4::load_unaligned (buffer + i));

        // The shift may bring in sign bits; the mask keeps the eight exponent bits only.
        const Int4 biasedExponent = (bits >> kExponentShift) & exponentMask;
        const Float4 exponent = xsimd::to_float (biasedExponent - exponentOffset);
        const Float4 mantissa = xsimd::bitwise_cast<Float4> ((bits & signAndMantissaMask) | exponentOfOne);

        const Float4 quadratic = (mantissa * squareCoefficient + linearCoefficient) * mantissa + constantTerm;
        ((exponent + quadratic) * ln2).store_unaligned (buffer + i);
    }

    for (; i < n; ++i)
        buffer[i] = fastLog (buffer[i]);
}

}
