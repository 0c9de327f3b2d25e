#pragma once

namespace SPKit
{

/** Multiplies buffer[begin..end) by factor, sample by sample as a plain loop would. The samples are
    taken four at a time in independent products, which the compiler turns into one vector
    multiply where the target has one (SSE, NEON); the results are the same bits either way. */
inline void scaleSamples (float* buffer, int begin, int end, float factor) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = buffer[i] * factor;
        const float s1 = buffer[i + 1] * factor;
        const float s2 = buffer[i + 2] * factor;
        const float s3 = buffer[i + 3] * factor;
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = buffer[i] * factor;
}

/** Replaces buffer[begin..end) by slope * x + offset, in that order, four samples at a time as
    scaleSamples does. */
inline void mapSamplesLinearly (float* buffer, int begin, int end, float slope, float offset) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = slope * buffer[i] + offset;
        const float s1 = slope * buffer[i + 1] + offset;
        const float s2 = slope * buffer[i + 2] + offset;
        const float s3 = slope * buffer[i + 3] + offset;
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = slope * buffer[i] + offset;
}

/** Multiplies buffer[begin..end) by factors[begin..end) sample by sample, four at a time as
    scaleSamples does. The two ranges must not overlap. */
inline void multiplySamples (float* buffer, const float* factors, int begin, int end) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = buffer[i] * factors[i];
        const float s1 = buffer[i + 1] * factors[i + 1];
        const float s2 = buffer[i + 2] * factors[i + 2];
        const float s3 = buffer[i + 3] * factors[i + 3];
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = buffer[i] * factors[i];
}

/** Adds terms[begin..end) to buffer[begin..end) sample by sample, four at a time as scaleSamples
    does. The two ranges must not overlap. */
inline void addSamples (float* buffer, const float* terms, int begin, int end) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = buffer[i] + terms[i];
        const float s1 = buffer[i + 1] + terms[i + 1];
        const float s2 = buffer[i + 2] + terms[i + 2];
        const float s3 = buffer[i + 3] + terms[i + 3];
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = buffer[i] + terms[i];
}

/** Replaces buffer[begin..end) by (buffer + offset) + terms, in that order, four samples at a time
    as scaleSamples does: one pass for what offsetSamples and addSamples do in two. The two ranges
    must not overlap. */
inline void offsetAndAddSamples (float* buffer, const float* terms, int begin, int end, float offset) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = (buffer[i] + offset) + terms[i];
        const float s1 = (buffer[i + 1] + offset) + terms[i + 1];
        const float s2 = (buffer[i + 2] + offset) + terms[i + 2];
        const float s3 = (buffer[i + 3] + offset) + terms[i + 3];
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = (buffer[i] + offset) + terms[i];
}

/** Replaces buffer[begin..end) by (buffer * factor) * factors, in that order, four samples at a
    time as scaleSamples does: one pass for what scaleSamples and multiplySamples do in two. The
    two ranges must not overlap. */
inline void scaleAndMultiplySamples (float* buffer, const float* factors, int begin, int end, float factor) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = (buffer[i] * factor) * factors[i];
        const float s1 = (buffer[i + 1] * factor) * factors[i + 1];
        const float s2 = (buffer[i + 2] * factor) * factors[i + 2];
        const float s3 = (buffer[i + 3] * factor) * factors[i + 3];
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = (buffer[i] * factor) * factors[i];
}

/** Adds offset to buffer[begin..end), four samples at a time as scaleSamples does. */
inline void offsetSamples (float* buffer, int begin, int end, float offset) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = buffer[i] + offset;
        const float s1 = buffer[i + 1] + offset;
        const float s2 = buffer[i + 2] + offset;
        const float s3 = buffer[i + 3] + offset;
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = buffer[i] + offset;
}

/** Sets buffer[begin..end) to value, four samples at a time (a plain fill loop is left scalar). */
inline void fillSamples (float* buffer, int begin, int end, float value) noexcept
{
    int i = begin;

    for (; i + 4 <= end; i += 4)
    {
        buffer[i] = value;
        buffer[i + 1] = value;
        buffer[i + 2] = value;
        buffer[i + 3] = value;
    }

    for (; i < end; ++i)
        buffer[i] = value;
}

/** Copies source[begin..end) to buffer[begin..end), eight and then four samples at a time, inline:
    most blocks the graph copies are short enough for a library call to cost more than the copy,
    and a copy has no arithmetic to hide the loop's own instructions behind. The two ranges must
    not overlap. */
inline void copySamples (float* buffer, const float* source, int begin, int end) noexcept
{
    int i = begin;

    for (; i + 8 <= end; i += 8)
    {
        const float s0 = source[i];
        const float s1 = source[i + 1];
        const float s2 = source[i + 2];
        const float s3 = source[i + 3];
        const float s4 = source[i + 4];
        const float s5 = source[i + 5];
        const float s6 = source[i + 6];
        const float s7 = source[i + 7];
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
        buffer[i + 4] = s4;
        buffer[i + 5] = s5;
        buffer[i + 6] = s6;
        buffer[i + 7] = s7;
    }

    for (; i + 4 <= end; i += 4)
    {
        const float s0 = source[i];
        const float s1 = source[i + 1];
        const float s2 = source[i + 2];
        const float s3 = source[i + 3];
        buffer[i] = s0;
        buffer[i + 1] = s1;
        buffer[i + 2] = s2;
        buffer[i + 3] = s3;
    }

    for (; i < end; ++i)
        buffer[i] = source[i];
}

}
