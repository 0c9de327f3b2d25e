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

/** Two channels interleaved two samples at a time, from sample `first` (a multiple of four) on:
    sample i of channel c at 4 ((i - first) / 2) + 2 c + (i - first) % 2. A step of a 2x up-sampler
    writes samples 2t and 2t + 1 of both channels, in this order, as one vector of four lanes. */
struct PairedChannels
{
    float* data;
    int first = 0;

    /** Where sample i of channel 0 lies; channel 1 follows two floats later. */
    SPKIT_KERNEL_INLINE float* at (int i) const noexcept
    {
        const int j = i - first;
        return data + 2 * j - (j & 1);
    }

    /** Floats read after the last sample written. */
    static constexpr int padding = 8;

    /** The inputs of an up-sampler step: (channel 0 sample t twice, channel 1 sample t twice). */
    template <typename V>
    V upStep (int t) const
    {
        const V samples = Simd::load<V> (at (t & ~1), 0);
        return (t & 1) != 0 ? Simd::shuffle<1, 1, 3, 3> (samples, samples) : Simd::shuffle<0, 0, 2, 2> (samples, samples);
    }

    /** The inputs of up-sampler steps t and t + 1, t even, from one load. */
    template <typename V>
    void upTwoSteps (int t, V& first, V& second) const
    {
        const V samples = Simd::load<V> (at (t), 0);
        first = Simd::shuffle<0, 0, 2, 2> (samples, samples);
        second = Simd::shuffle<1, 1, 3, 3> (samples, samples);
    }

    /** Samples 2t and 2t + 1 of channel 0, then of channel 1. */
    template <typename V>
    void storeUpStep (V v, int t) const
    {
        Simd::store (v, at (2 * t), 0);
    }

    /** The inputs of a down-sampler step, odd sample first: (channel 0 samples 2t + 1 and 2t,
        channel 1 samples 2t + 1 and 2t). */
    template <typename V>
    V downStep (int t) const
    {
        const V samples = Simd::load<V> (at (2 * t), 0);
        return Simd::shuffle<1, 0, 3, 2> (samples, samples);
    }

    /** For vectors of two groups: lanes 2 and 3 of group c to samples i and i + 1 of channel c. */
    template <typename V>
    void storeHighPair (V v, int i) const
    {
        Simd::storeHighPair (v, at (i), 2);
    }
};

/** Two channels sample by sample, from sample `first` (a multiple of four) on: sample i of
    channel c at 2 (i - first) + c. A step of a 2x down-sampler reads the four floats of samples
    2t and 2t + 1 in one load, and a pair of steps writes its outputs as one vector. */
struct AlternateChannels
{
    float* data;
    int first = 0;

    /** Where sample i of channel 0 lies; channel 1 follows. */
    SPKIT_KERNEL_INLINE float* at (int i) const noexcept
    {
        return data + 2 * (i - first);
    }

    /** Floats read after the last sample written. */
    static constexpr int padding = 8;

    /** The inputs of a down-sampler step, odd sample first: (channel 0 samples 2t + 1 and 2t,
        channel 1 samples 2t + 1 and 2t). */
    template <typename V>
    V downStep (int t) const
    {
        const V samples = Simd::load<V> (at (2 * t), 0);
        return Simd::shuffle<2, 0, 3, 1> (samples, samples);
    }

    /** Lanes 0 and 2 of v to sample t of channels 0 and 1. */
    template <typename V>
    void storeDownStep (V v, int t) const
    {
        Simd::storeLowPair (Simd::shuffle<0, 2, 0, 2> (v, v), at (t), 0);
    }

    /** (channel 0 sample t, channel 1 sample t, channel 0 sample t + 1, channel 1 sample t + 1). */
    template <typename V>
    void storeDownTwoSteps (V v, int t) const
    {
        Simd::store (v, at (t), 0);
    }

    /** For vectors of two groups: samples i and i + 1 of channel c in lanes 0 and 1 of group c.
        Group c loads four floats from channel c's sample i on, whose lanes 0 and 2 are its own. */
    template <typename V>
    V pair (int i) const
    {
        const V samples = Simd::load<V> (at (i), 1);
        return Simd::shuffle<0, 2, 0, 2> (samples, samples);
    }
};

}
