#pragma once

#include "dsp/simd/Vector.h"

namespace SPKit
{

// Two ways of laying out the samples of several channels, as the resampling stages of a block run
// in pieces read and write them. Each view addresses sample i of every channel at once: group g of
// a vector is channel g.

/** Channels one after another, stride floats apart: sample i of channel c at c * stride + i. */
struct PlanarChannels
{
    float* data;
    int stride;

    SPKIT_KERNEL_INLINE float* at (int i) const noexcept
    {
        return data + i;
    }

    /** Sample i in every lane of each group. */
    template <typename V>
    V broadcast (int i) const
    {
        return Simd::broadcast<V> (at (i), stride);
    }

    /** Samples i and i + 1 in lanes 0 and 1 of each group; lanes 2 and 3 are zero. */
    template <typename V>
    V pair (int i) const
    {
        return Simd::loadLowPair<V> (at (i), stride);
    }

    /** Samples i .. i + 3 of each group. */
    template <typename V>
    V four (int i) const
    {
        return Simd::load<V> (at (i), stride);
    }

    template <typename V>
    void storeFour (V v, int i) const
    {
        Simd::store (v, at (i), stride);
    }

    template <typename V>
    void storeLowPair (V v, int i) const
    {
        Simd::storeLowPair (v, at (i), stride);
    }

    template <typename V>
    void storeHighPair (V v, int i) const
    {
        Simd::storeHighPair (v, at (i), stride);
    }

    template <typename V>
    void storeFirst (V v, int i) const
    {
        Simd::storeFirst (v, at (i), stride);
    }
};

/** Two channels interleaved four samples at a time, from sample `first` (a multiple of four) on:
    sample i of channel c at 8 ((i - first) / 4) + 4 c + (i - first) % 4. Four samples of both
    channels are one block of eight floats, one vector of two groups, loaded and stored whole. */
struct InterleavedChannels
{
    float* data;
    int first = 0;

    /** Floats between the channels of a block. */
    static constexpr int stride = 4;

    /** Where sample i of channel 0 lies. */
    SPKIT_KERNEL_INLINE float* at (int i) const noexcept
    {
        const int j = i - first;
        return data + 2 * j - (j & 3);
    }

    /** Floats needed after the last block: pair reads six floats past the block it starts in. */
    static constexpr int padding = 8;

    template <typename V>
    V broadcast (int i) const
    {
        return Simd::broadcast<V> (at (i), stride);
    }

    /** Samples i and i + 1 (i even) in lanes 0 and 1 of each group; lanes 2 and 3 hold whatever
        follows them. One load of four floats per group, as the two samples of the next channel
        follow two floats further on. */
    template <typename V>
    V pair (int i) const
    {
        return Simd::load<V> (at (i), stride);
    }

    /** Samples i .. i + 3 (i a multiple of four) of each group: one block. */
    template <typename V>
    V four (int i) const
    {
        return Simd::load<V> (at (i), stride);
    }

    template <typename V>
    void storeFour (V v, int i) const
    {
        Simd::store (v, at (i), stride);
    }

    template <typename V>
    void storeLowPair (V v, int i) const
    {
        Simd::storeLowPair (v, at (i), stride);
    }

    template <typename V>
    void storeHighPair (V v, int i) const
    {
        Simd::storeHighPair (v, at (i), stride);
    }

    template <typename V>
    void storeFirst (V v, int i) const
    {
        Simd::storeFirst (v, at (i), stride);
    }
};

}
