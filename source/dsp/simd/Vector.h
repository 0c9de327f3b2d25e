#pragma once

// The kit's one vector layer, on xsimd: the four-lane float vector of the build's own instruction
// set (SSE2 on x86-64, NEON on arm64), and the few lane operations the kernels need beyond
// xsimd's arithmetic, for every vector type a kernel can be instantiated with:
//   Float4                       one channel, four lanes
//   Doubled<Float4>              two channels side by side in two registers (SSE2, NEON)
//   xsimd::batch<float, avx2>    two channels side by side in one register (VectorAvx2.h)
//   ScalarLanes<N>               plain floats, the lane-by-lane reference of any kernel
// A vector of G groups holds G independent channels of four lanes each; every operation works on
// each group alone, so a kernel written for four lanes runs any number of channels. Only IEEE
// single-precision operations in the kernels' own order are used, so each lane gives what the
// reference gives, bit for bit, on every instruction set.
//
// Kernels call the free functions below (Simd::shuffle, Simd::load, ...); each forwards to
// Lanes<V>, whose specialisations may come later than the kernel, before it is instantiated.

#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <cstring>

#if defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#else
#error "the vector layer needs SSE2 or NEON"
#endif

/** Put after a kernel's lambda's parameter list: the compiler must inline it, so that the
    vectors it works on stay in registers. */
#define SPKIT_KERNEL_LAMBDA __attribute__ ((always_inline))

/** For plain (not vector-templated) helpers the kernels call: always inlined, so that no
    translation unit built for AVX2 leaves a copy the linker could pick for baseline code. */
#define SPKIT_KERNEL_INLINE inline __attribute__ ((always_inline))

namespace SPKit
{
namespace Simd
{

#if defined(__aarch64__)
using Arch4 = xsimd::neon64;
#else
using Arch4 = xsimd::sse2;

/** p[0], p[1] in the low two lanes, zero in the others; p needs only a float's alignment. The
    pair travels as one double's bits (a single 64-bit load), never read through a double*. */
SPKIT_KERNEL_INLINE __m128 loadFloatPair (const float* p)
{
    double pair;
    std::memcpy (&pair, p, sizeof (pair));
    return _mm_castpd_ps (_mm_set_sd (pair));
}
#endif

/** Four float lanes of the build's baseline instruction set. */
using Float4 = xsimd::batch<float, Arch4>;

/** Four int32 lanes of the same set. */
using Int4 = xsimd::batch<int32_t, Arch4>;

/** The lane operations of vector type V: lanes, loads, stores, shuffles and the comparisons
    whose NaN handling must match the x86 instructions. */
template <typename V>
struct Lanes;

/** Channels (groups of four lanes) a vector type holds. */
template <typename V>
constexpr int groupsOf = Lanes<V>::count / 4;

/** Group g of the result read from p + g * stride: four floats. */
template <typename V>
V load (const float* p, int stride)
{
    return Lanes<V>::load (p, stride);
}

/** p[0], p[1] in lanes 0 and 1 of each group, zero in lanes 2 and 3. */
template <typename V>
V loadLowPair (const float* p, int stride)
{
    return Lanes<V>::loadLowPair (p, stride);
}

/** p[0] in every lane of each group. */
template <typename V>
V broadcast (const float* p, int stride)
{
    return Lanes<V>::broadcast (p, stride);
}

/** Group g to p + g * stride: four floats. */
template <typename V>
void store (V v, float* p, int stride)
{
    Lanes<V>::store (v, p, stride);
}

/** Lanes 0 and 1 of each group to p[0], p[1]. */
template <typename V>
void storeLowPair (V v, float* p, int stride)
{
    Lanes<V>::storeLowPair (v, p, stride);
}

/** Lanes 2 and 3 of each group to p[0], p[1]. */
template <typename V>
void storeHighPair (V v, float* p, int stride)
{
    Lanes<V>::storeHighPair (v, p, stride);
}

/** Lane 0 of each group to p[0]. */
template <typename V>
void storeFirst (V v, float* p, int stride)
{
    Lanes<V>::storeFirst (v, p, stride);
}

/** Per group (a[A0], a[A1], b[B0], b[B1]). */
template <int A0, int A1, int B0, int B1, typename V>
V shuffle (V a, V b)
{
    return Lanes<V>::template shuffle<A0, A1, B0, B1> (a, b);
}

/** a / b in every lane, correctly rounded. Kernels divide only through this: xsimd 8.1's division
    of float vectors on arm64 multiplies by a refined reciprocal estimate, which is not exact. */
template <typename V>
V divide (V a, V b)
{
    return Lanes<V>::divide (a, b);
}

/** a < b ? a : b in every lane: a NaN in either operand gives b, as the x86 minimum does. */
template <typename V>
V minSecondWins (V a, V b)
{
    return Lanes<V>::minSecondWins (a, b);
}

/** a > b ? a : b in every lane: a NaN in either operand gives b, as the x86 maximum does. */
template <typename V>
V maxSecondWins (V a, V b)
{
    return Lanes<V>::maxSecondWins (a, b);
}

/** |a|: the sign bit cleared. */
template <typename V>
V absolute (V a)
{
    return Lanes<V>::absolute (a);
}

/** True if a < b in every lane (a NaN in either operand makes it false). */
template <typename V>
bool allLess (V a, V b)
{
    return Lanes<V>::allLess (a, b);
}

//==============================================================================
template <>
struct Lanes<Float4>
{
    static constexpr int count = 4;

    static Float4 load (const float* p, int)
    {
        return Float4::load_unaligned (p);
    }
    static Float4 broadcast (const float* p, int)
    {
        return Float4 (*p);
    }
    static void store (Float4 v, float* p, int)
    {
        v.store_unaligned (p);
    }

    static Float4 loadLowPair (const float* p, int)
    {
#if defined(__aarch64__)
        return vcombine_f32 (vld1_f32 (p), vdup_n_f32 (0.0f));
#else
        return loadFloatPair (p);
#endif
    }

    static void storeLowPair (Float4 v, float* p, int)
    {
#if defined(__aarch64__)
        vst1_f32 (p, vget_low_f32 (v));
#else
        _mm_storel_pi (reinterpret_cast<__m64*> (p), v);
#endif
    }

    static void storeHighPair (Float4 v, float* p, int)
    {
#if defined(__aarch64__)
        vst1_f32 (p, vget_high_f32 (v));
#else
        _mm_storeh_pi (reinterpret_cast<__m64*> (p), v);
#endif
    }

    static void storeFirst (Float4 v, float* p, int)
    {
#if defined(__aarch64__)
        vst1q_lane_f32 (p, v, 0);
#else
        _mm_store_ss (p, v);
#endif
    }

    template <int A0, int A1, int B0, int B1>
    static Float4 shuffle (Float4 a, Float4 b)
    {
        using Native = Float4::register_type;
#if defined(__clang__)
        return __builtin_shufflevector ((Native) a, (Native) b, A0, A1, B0 + 4, B1 + 4);
#else
        using Mask = int32_t __attribute__ ((vector_size (16)));
        return __builtin_shuffle ((Native) a, (Native) b, Mask{ A0, A1, B0 + 4, B1 + 4 });
#endif
    }

    static Float4 minSecondWins (Float4 a, Float4 b)
    {
#if defined(__aarch64__)
        return vbslq_f32 (vcltq_f32 (a, b), a, b);
#else
        return _mm_min_ps (a, b);
#endif
    }

    static Float4 maxSecondWins (Float4 a, Float4 b)
    {
#if defined(__aarch64__)
        return vbslq_f32 (vcgtq_f32 (a, b), a, b);
#else
        return _mm_max_ps (a, b);
#endif
    }

    static Float4 absolute (Float4 a)
    {
        return xsimd::abs (a);
    }

    static Float4 divide (Float4 a, Float4 b)
    {
#if defined(__aarch64__)
        return vdivq_f32 (a, b);
#else
        return a / b;
#endif
    }

    static bool allLess (Float4 a, Float4 b)
    {
#if defined(__aarch64__)
        return vminvq_u32 (vcltq_f32 (a, b)) != 0;
#else
        return _mm_movemask_ps (_mm_cmplt_ps (a, b)) == 0xf;
#endif
    }
};

//==============================================================================
/** Two vectors of G groups run as one of 2 G groups: every operation applies to both halves,
    whose work the processor overlaps. */
template <typename V>
struct Doubled
{
    V low, high;

    Doubled() = default;
    Doubled (V lowHalf, V highHalf)
        : low (lowHalf)
        , high (highHalf)
    {
    }
    Doubled (float value)
        : low (value)
        , high (value)
    {
    }

    friend Doubled operator+ (Doubled a, Doubled b)
    {
        return { a.low + b.low, a.high + b.high };
    }
    friend Doubled operator- (Doubled a, Doubled b)
    {
        return { a.low - b.low, a.high - b.high };
    }
    friend Doubled operator* (Doubled a, Doubled b)
    {
        return { a.low * b.low, a.high * b.high };
    }
};

template <typename V>
struct Lanes<Doubled<V>>
{
    using D = Doubled<V>;
    static constexpr int count = 2 * Lanes<V>::count;

    /** Where the high half's groups start. */
    static int highOffset (int stride)
    {
        return groupsOf<V> * stride;
    }

    static D load (const float* p, int s)
    {
        return { Lanes<V>::load (p, s), Lanes<V>::load (p + highOffset (s), s) };
    }
    static D loadLowPair (const float* p, int s)
    {
        return { Lanes<V>::loadLowPair (p, s), Lanes<V>::loadLowPair (p + highOffset (s), s) };
    }
    static D broadcast (const float* p, int s)
    {
        return { Lanes<V>::broadcast (p, s), Lanes<V>::broadcast (p + highOffset (s), s) };
    }

    static void store (D v, float* p, int s)
    {
        Lanes<V>::store (v.low, p, s);
        Lanes<V>::store (v.high, p + highOffset (s), s);
    }

    static void storeLowPair (D v, float* p, int s)
    {
        Lanes<V>::storeLowPair (v.low, p, s);
        Lanes<V>::storeLowPair (v.high, p + highOffset (s), s);
    }

    static void storeHighPair (D v, float* p, int s)
    {
        Lanes<V>::storeHighPair (v.low, p, s);
        Lanes<V>::storeHighPair (v.high, p + highOffset (s), s);
    }

    static void storeFirst (D v, float* p, int s)
    {
        Lanes<V>::storeFirst (v.low, p, s);
        Lanes<V>::storeFirst (v.high, p + highOffset (s), s);
    }

    template <int A0, int A1, int B0, int B1>
    static D shuffle (D a, D b)
    {
        return { Lanes<V>::template shuffle<A0, A1, B0, B1> (a.low, b.low), Lanes<V>::template shuffle<A0, A1, B0, B1> (a.high, b.high) };
    }

    static D minSecondWins (D a, D b)
    {
        return { Lanes<V>::minSecondWins (a.low, b.low), Lanes<V>::minSecondWins (a.high, b.high) };
    }
    static D maxSecondWins (D a, D b)
    {
        return { Lanes<V>::maxSecondWins (a.low, b.low), Lanes<V>::maxSecondWins (a.high, b.high) };
    }
    static D absolute (D a)
    {
        return { Lanes<V>::absolute (a.low), Lanes<V>::absolute (a.high) };
    }
    static D divide (D a, D b)
    {
        return { Lanes<V>::divide (a.low, b.low), Lanes<V>::divide (a.high, b.high) };
    }
    static bool allLess (D a, D b)
    {
        return Lanes<V>::allLess (a.low, b.low) && Lanes<V>::allLess (a.high, b.high);
    }
};

//==============================================================================
/** N plain floats with the vector operators: the lane-by-lane reference of a kernel. */
template <int N>
struct ScalarLanes
{
    float lane[N];

    ScalarLanes() = default;

    ScalarLanes (float value)
    {
        for (float& x : lane)
            x = value;
    }

    template <typename Op>
    static ScalarLanes map (ScalarLanes a, ScalarLanes b, Op op)
    {
        ScalarLanes r;

        for (int i = 0; i < N; ++i)
            r.lane[i] = op (a.lane[i], b.lane[i]);

        return r;
    }

    friend ScalarLanes operator+ (ScalarLanes a, ScalarLanes b)
    {
        return map (a, b, [] (float x, float y)
                    { return x + y; });
    }
    friend ScalarLanes operator- (ScalarLanes a, ScalarLanes b)
    {
        return map (a, b, [] (float x, float y)
                    { return x - y; });
    }
    friend ScalarLanes operator* (ScalarLanes a, ScalarLanes b)
    {
        return map (a, b, [] (float x, float y)
                    { return x * y; });
    }
};

template <int N>
struct Lanes<ScalarLanes<N>>
{
    using S = ScalarLanes<N>;
    static constexpr int count = N;

    /** Reads count floats per group (or one, repeated) from p + g * stride. */
    static S read (const float* p, int stride, int perGroup, bool repeat)
    {
        S r (0.0f);

        for (int g = 0; g < N / 4; ++g)
            for (int i = 0; i < (repeat ? 4 : perGroup); ++i)
                r.lane[4 * g + i] = p[g * stride + (repeat ? 0 : i)];

        return r;
    }

    static void write (S v, float* p, int stride, int first, int perGroup)
    {
        for (int g = 0; g < N / 4; ++g)
            for (int i = 0; i < perGroup; ++i)
                p[g * stride + i] = v.lane[4 * g + first + i];
    }

    static S load (const float* p, int s)
    {
        return read (p, s, 4, false);
    }
    static S loadLowPair (const float* p, int s)
    {
        return read (p, s, 2, false);
    }
    static S broadcast (const float* p, int s)
    {
        return read (p, s, 1, true);
    }
    static void store (S v, float* p, int s)
    {
        write (v, p, s, 0, 4);
    }
    static void storeLowPair (S v, float* p, int s)
    {
        write (v, p, s, 0, 2);
    }
    static void storeHighPair (S v, float* p, int s)
    {
        write (v, p, s, 2, 2);
    }
    static void storeFirst (S v, float* p, int s)
    {
        write (v, p, s, 0, 1);
    }

    template <int A0, int A1, int B0, int B1>
    static S shuffle (S a, S b)
    {
        S r;

        for (int g = 0; g < N; g += 4)
        {
            r.lane[g] = a.lane[g + A0];
            r.lane[g + 1] = a.lane[g + A1];
            r.lane[g + 2] = b.lane[g + B0];
            r.lane[g + 3] = b.lane[g + B1];
        }

        return r;
    }

    static S minSecondWins (S a, S b)
    {
        return S::map (a, b, [] (float x, float y)
                       { return x < y ? x : y; });
    }
    static S maxSecondWins (S a, S b)
    {
        return S::map (a, b, [] (float x, float y)
                       { return x > y ? x : y; });
    }

    static S divide (S a, S b)
    {
        return S::map (a, b, [] (float x, float y)
                       { return x / y; });
    }

    static bool allLess (S a, S b)
    {
        for (int i = 0; i < N; ++i)
            if (! (a.lane[i] < b.lane[i]))
                return false;

        return true;
    }

    static S absolute (S a)
    {
        for (float& x : a.lane)
        {
            uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            bits &= 0x7fffffffu;
            std::memcpy (&x, &bits, sizeof (bits));
        }

        return a;
    }
};

} // namespace Simd
} // namespace SPKit
