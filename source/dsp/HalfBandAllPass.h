#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SPKIT_HALFBAND_SSE 1
#else
#define SPKIT_HALFBAND_SSE 0
#endif

namespace SPKit
{

/** How a stage's all-pass sections are computed. */
enum class HalfBandKernel
{
    scalar,      ///< one sample of one section at a time (the reference)
    skewedLanes, ///< SSE, four sections per vector in a pipeline, same arithmetic as the reference
    timeBlocks   ///< SSE, four consecutive samples of one section per vector
};

/** The two all-pass paths of a polyphase half-band stage, run at the stage's lower rate.

    Each path is a cascade of first-order sections (a + z^-1) / (1 + a z^-1); path 0 takes the even
    coefficients, path 1 the odd ones. The reference computes y = (x - yPrevious) * a + xPrevious
    per section and sample in single precision. All kernels keep the same state in the same lane
    layout, so calls of different kernels may follow each other on one object. */
template <int NumCoefs>
class HalfBandAllPassPair
{
public:
    static_assert (NumCoefs >= 2 && NumCoefs % 2 == 0, "both paths need the same number of sections");

    /** The vector kernel that pays for this size: a pipeline over sections needs whole vectors of
        them and enough vectors to keep the processor busy; short cascades, which also run at the
        highest rates, are better vectorised over time. */
    static constexpr HalfBandKernel kernel = ! SPKIT_HALFBAND_SSE                 ? HalfBandKernel::scalar
                                             : NumCoefs % 4 == 0 && NumCoefs >= 8 ? HalfBandKernel::skewedLanes
                                                                                  : HalfBandKernel::timeBlocks;

    /** Loads coefficients in design order (ascending, even ones for path 0), rounded to float. */
    void setCoefficients (const double* coefs)
    {
        for (int i = 0; i < NumCoefs; ++i)
            coefficients[laneOf (i / 2, i % 2)] = (float) coefs[i];

        if constexpr (kernel == HalfBandKernel::timeBlocks)
        {
            for (int lane = 0; lane < NumCoefs; ++lane)
            {
                // Powers of the rounded coefficient, evaluated in double and rounded once.
                const double a = coefficients[lane];

                for (int i = 0; i < 4; ++i)
                {
                    blockConstants[lane].a[i] = (float) a;
                    blockConstants[lane].minusA[i] = (float) -a;
                    blockConstants[lane].aSquared[i] = (float) (a * a);
                    blockConstants[lane].stateDecay[i] = (float) std::pow (-a, i + 1);
                }
            }
        }
    }

    /** Clears the filter memories; the coefficients stay. */
    void clear()
    {
        std::fill (previousInputs, previousInputs + NumCoefs, 0.0f);
        std::fill (previousOutputs, previousOutputs + NumCoefs, 0.0f);
    }

    /** Scalar reference: for each step t, readInputs (t, path0In, path1In) supplies the path
        inputs and writeOutputs (t, path0Out, path1Out) receives the path outputs. */
    template <typename ReadInputs, typename WriteOutputs>
    void runScalar (int numSteps, ReadInputs readInputs, WriteOutputs writeOutputs)
    {
        for (int t = 0; t < numSteps; ++t)
        {
            float pathSignal[2];
            readInputs (t, pathSignal[0], pathSignal[1]);

            for (int path = 0; path < 2; ++path)
            {
                float x = pathSignal[path];

                for (int section = 0; section < NumCoefs / 2; ++section)
                {
                    const int lane = laneOf (section, path);
                    const float y = (x - previousOutputs[lane]) * coefficients[lane] + previousInputs[lane];
                    previousInputs[lane] = x;
                    previousOutputs[lane] = y;
                    x = y;
                }

                pathSignal[path] = x;
            }

            writeOutputs (t, pathSignal[0], pathSignal[1]);
        }
    }

#if SPKIT_HALFBAND_SSE
    /** Vector version of runScalar with identical results (same operations in the same order,
        see the kernel's notes below). makeInput (t, lastVectorOutputs) returns
        the first vector's inputs: path inputs for step t in lanes 0 and 1, lanes 0 and 1 of
        lastVectorOutputs in lanes 2 and 3. writeOutputs (t, v) receives the path outputs for step t
        in lanes 2 and 3 of v. */
    template <typename MakeInput, typename WriteOutputs>
    void runSkewedLanes (int numSteps, MakeInput makeInput, WriteOutputs writeOutputs);

    /** Vector version of runScalar over blocks of four steps, equal to it up to rounding: for each
        block b, loadBlock (b, path0In, path1In) supplies the inputs of steps 4b .. 4b+3 per path and
        storeBlock (b, path0Out, path1Out) receives the outputs. Steps after the last whole block
        run through runScalar with readInputs and writeOutputs. */
    template <typename LoadBlock, typename StoreBlock, typename ReadInputs, typename WriteOutputs>
    void runTimeBlocks (int numSteps, LoadBlock loadBlock, StoreBlock storeBlock, ReadInputs readInputs, WriteOutputs writeOutputs);
#endif

private:
    static constexpr int numVectors = NumCoefs / 4;

    /** State lane of a section: vector g holds sections g (lanes 0-1) and g + numVectors
        (lanes 2-3) of both paths; without vectors the sections simply follow each other. */
    static constexpr int laneOf (int section, int path)
    {
        if constexpr (kernel == HalfBandKernel::skewedLanes)
            return 4 * (section % numVectors) + 2 * (section / numVectors) + path;
        else
            return 2 * section + path;
    }

    alignas (16) float coefficients[NumCoefs] = {};
    alignas (16) float previousInputs[NumCoefs] = {};
    alignas (16) float previousOutputs[NumCoefs] = {};

    /** Per-lane constants of the time-block kernel, each repeated over the four lanes. */
    struct BlockConstants
    {
        alignas (16) float a[4];
        alignas (16) float minusA[4];
        alignas (16) float aSquared[4];
        alignas (16) float stateDecay[4]; // -a, a^2, -a^3, a^4: how y[-1] reaches each sample
    };

    BlockConstants blockConstants[kernel == HalfBandKernel::timeBlocks ? NumCoefs : 1] = {};
};

#if SPKIT_HALFBAND_SSE
// The vector code runs the sections as a skewed pipeline. Vector g holds section g of both
// paths in lanes 0-1 and section g + G in lanes 2-3 (G vectors in all), so each vector takes
// its input from the previous vector's output of the previous step, and all vectors of a step
// are independent: lanes 0-1 of vector g work on sample t - g, lanes 2-3 on sample t - G - g.
// The last vector's lanes 2-3 therefore trail the input by 2G - 1 steps. To keep the filter
// exact (no added delay) each call fills the pipeline at its start and drains it at its end;
// in those steps a lane only updates its state while its sample lies inside the block, so
// every lane ends the call having processed exactly samples 0 .. n-1, as the scalar code does.
template <int NumCoefs>
template <typename MakeInput, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs>::runSkewedLanes (int numSteps, MakeInput makeInput, WriteOutputs writeOutputs)
{
    constexpr int pipelineDelay = 2 * numVectors - 1;

    if (numSteps <= 0)
        return;

    __m128 coef[numVectors], xPrevious[numVectors], yPrevious[numVectors];

#pragma GCC unroll 8
    for (int g = 0; g < numVectors; ++g)
    {
        coef[g] = _mm_load_ps (coefficients + 4 * g);
        xPrevious[g] = _mm_load_ps (previousInputs + 4 * g);
        yPrevious[g] = _mm_load_ps (previousOutputs + 4 * g);
    }

    // Vectors run from last to first so that each reads its predecessor's previous-step output.
    const auto fullStep = [&] (int t)
    {
        const __m128 wrapAround = yPrevious[numVectors - 1];

#pragma GCC unroll 8
        for (int g = numVectors - 1; g >= 0; --g)
        {
            const __m128 x = g > 0 ? yPrevious[g - 1] : makeInput (t, wrapAround);
            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (x, yPrevious[g]), coef[g]), xPrevious[g]);
            xPrevious[g] = x;
            yPrevious[g] = y;
        }
    };

    const auto partialStep = [&] (int t)
    {
        const __m128 step = _mm_set1_ps ((float) t);
        const __m128 blockLength = _mm_set1_ps ((float) numSteps);
        const __m128 wrapAround = yPrevious[numVectors - 1];

#pragma GCC unroll 8
        for (int g = numVectors - 1; g >= 0; --g)
        {
            __m128 x;

            if (g > 0)
                x = yPrevious[g - 1];
            else if (t < numSteps)
                x = makeInput (t, wrapAround);
            else
                x = _mm_movelh_ps (wrapAround, wrapAround);

            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (x, yPrevious[g]), coef[g]), xPrevious[g]);

            // A lane is live while its sample t - delay lies in 0 .. n-1.
            const __m128 laneDelay = _mm_setr_ps ((float) g, (float) g, (float) (numVectors + g), (float) (numVectors + g));
            const __m128 live = _mm_and_ps (_mm_cmple_ps (laneDelay, step),
                                            _mm_cmplt_ps (step, _mm_add_ps (laneDelay, blockLength)));
            xPrevious[g] = _mm_or_ps (_mm_and_ps (live, x), _mm_andnot_ps (live, xPrevious[g]));
            yPrevious[g] = _mm_or_ps (_mm_and_ps (live, y), _mm_andnot_ps (live, yPrevious[g]));
        }
    };

    int t = 0;

    for (; t < pipelineDelay; ++t)
        partialStep (t);

    for (; t < numSteps; ++t)
    {
        fullStep (t);
        writeOutputs (t - pipelineDelay, yPrevious[numVectors - 1]);
    }

    for (; t < numSteps + pipelineDelay; ++t)
    {
        partialStep (t);
        writeOutputs (t - pipelineDelay, yPrevious[numVectors - 1]);
    }

#pragma GCC unroll 8
    for (int g = 0; g < numVectors; ++g)
    {
        _mm_store_ps (previousInputs + 4 * g, xPrevious[g]);
        _mm_store_ps (previousOutputs + 4 * g, yPrevious[g]);
    }
}
#endif

#if SPKIT_HALFBAND_SSE
// Each section's recursion y[i] = u[i] - a y[i-1], with u[i] = a x[i] + x[i-1], is solved for
// four samples at once: y[i] = sum over j <= i of (-a)^(i-j) u[j], plus (-a)^(i+1) y[-1]. The
// sum takes two doubling steps, and only the last term depends on the previous block, so the
// loop-carried chain is one multiply and one add per four samples instead of per sample.
template <int NumCoefs>
template <typename LoadBlock, typename StoreBlock, typename ReadInputs, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs>::runTimeBlocks (int numSteps, LoadBlock loadBlock, StoreBlock storeBlock, ReadInputs readInputs, WriteOutputs writeOutputs)
{
    const int numBlocks = std::max (numSteps, 0) / 4;

    if (numBlocks > 0)
    {
        // Lane 3 of these holds the section's previous input and output.
        __m128 xPrevious[NumCoefs], yPrevious[NumCoefs];

#pragma GCC unroll 8
        for (int lane = 0; lane < NumCoefs; ++lane)
        {
            xPrevious[lane] = _mm_set1_ps (previousInputs[lane]);
            yPrevious[lane] = _mm_set1_ps (previousOutputs[lane]);
        }

        const __m128 zero = _mm_setzero_ps();

        for (int block = 0; block < numBlocks; ++block)
        {
            __m128 signal[2];
            loadBlock (block, signal[0], signal[1]);

#pragma GCC unroll 8
            for (int section = 0; section < NumCoefs / 2; ++section)
            {
#pragma GCC unroll 2
                for (int path = 0; path < 2; ++path)
                {
                    const int lane = laneOf (section, path);
                    const BlockConstants& k = blockConstants[lane];
                    const __m128 x = signal[path];

                    // x[i-1]: the previous block's last input, then x[0..2].
                    const __m128 previousWithFirst = _mm_shuffle_ps (xPrevious[lane], x, _MM_SHUFFLE (0, 0, 3, 3));
                    const __m128 xDelayed = _mm_shuffle_ps (previousWithFirst, x, _MM_SHUFFLE (2, 1, 2, 0));
                    const __m128 u = _mm_add_ps (_mm_mul_ps (x, _mm_load_ps (k.a)), xDelayed);

                    const __m128 uDelayed = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (u), 4));
                    const __m128 v = _mm_add_ps (u, _mm_mul_ps (uDelayed, _mm_load_ps (k.minusA)));
                    const __m128 vDelayed2 = _mm_movelh_ps (zero, v);
                    const __m128 w = _mm_add_ps (v, _mm_mul_ps (vDelayed2, _mm_load_ps (k.aSquared)));

                    const __m128 lastOutput = _mm_shuffle_ps (yPrevious[lane], yPrevious[lane], _MM_SHUFFLE (3, 3, 3, 3));
                    const __m128 y = _mm_add_ps (w, _mm_mul_ps (lastOutput, _mm_load_ps (k.stateDecay)));

                    xPrevious[lane] = x;
                    yPrevious[lane] = y;
                    signal[path] = y;
                }
            }

            storeBlock (block, signal[0], signal[1]);
        }

#pragma GCC unroll 8
        for (int lane = 0; lane < NumCoefs; ++lane)
        {
            previousInputs[lane] = _mm_cvtss_f32 (_mm_shuffle_ps (xPrevious[lane], xPrevious[lane], _MM_SHUFFLE (3, 3, 3, 3)));
            previousOutputs[lane] = _mm_cvtss_f32 (_mm_shuffle_ps (yPrevious[lane], yPrevious[lane], _MM_SHUFFLE (3, 3, 3, 3)));
        }
    }

    const int done = 4 * numBlocks;

    if (done < numSteps)
        runScalar (
            numSteps - done,
            [&] (int t, float& path0, float& path1)
            { readInputs (done + t, path0, path1); },
            [&] (int t, float path0, float path1)
            { writeOutputs (done + t, path0, path1); });
}
#endif

}
