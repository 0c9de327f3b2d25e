#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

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
    lookAhead    ///< SSE, both paths at two consecutive steps per vector, recursion spread over several steps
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
        highest rates, need the recursion spread over several steps to find parallel work. */
    static constexpr HalfBandKernel kernel = ! SPKIT_HALFBAND_SSE                  ? HalfBandKernel::scalar
                                             : NumCoefs % 4 == 0 && NumCoefs >= 16 ? HalfBandKernel::skewedLanes
                                                                                   : HalfBandKernel::lookAhead;

    /** Steps spanned by the look-ahead kernel's recursion, y[t] depending on y[t - depth]: two
        gives one chain per pair of steps, four gives two chains in alternate pairs, which the
        single section of the smallest stage needs to keep the processor busy. */
    static constexpr int lookAheadDepth = NumCoefs == 2 ? 4 : 2;

    /** Loads coefficients in design order (ascending, even ones for path 0), rounded to float. */
    void setCoefficients (const double* coefs)
    {
        for (int i = 0; i < NumCoefs; ++i)
            coefficients[laneOf (i / 2, i % 2)] = (float) coefs[i];

        if constexpr (kernel == HalfBandKernel::lookAhead)
        {
            for (int section = 0; section < NumCoefs / 2; ++section)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    // Powers of the rounded coefficient, evaluated in double and rounded once.
                    const double a = coefficients[laneOf (section, lane % 2)];
                    lookAheadConstants[section].a[lane] = (float) a;
                    lookAheadConstants[section].aSquared[lane] = (float) (a * a);
                    lookAheadConstants[section].aFourth[lane] = (float) (a * a * a * a);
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

    /** Vector version of runScalar over pairs of steps, equal to it up to rounding: loadPair (p)
        returns the inputs of steps 2p and 2p+1 as (path 0, path 1, path 0, path 1), and
        storePair (p, v) receives the outputs in the same layout, or storeTwoPairs (p, v, w) those of
        pairs p and p+1. An odd last step runs through runScalar with readInputs and writeOutputs. */
    template <typename LoadPair, typename StorePair, typename StoreTwoPairs, typename ReadInputs, typename WriteOutputs>
    void runLookAhead (int numSteps, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs, ReadInputs readInputs, WriteOutputs writeOutputs);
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

    /** Per-section constants of the look-ahead kernel, laid out like its vectors (path 0, path 1,
        path 0, path 1). */
    struct LookAheadConstants
    {
        alignas (16) float a[4];
        alignas (16) float aSquared[4];
        alignas (16) float aFourth[4];
    };

    LookAheadConstants lookAheadConstants[kernel == HalfBandKernel::lookAhead ? NumCoefs / 2 : 1] = {};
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
// Each section's recursion y[t] = u[t] - a y[t-1], with u[t] = a x[t] + x[t-1], is spread over
// more steps by multiplying numerator and denominator by (1 - a z^-1), and for depth four also by
// (1 + a^2 z^-2):
//     v[t] = u[t] - a u[t-1],   y[t] = v[t] + a^2 y[t-2]                        (depth two)
//     w[t] = v[t] + a^2 v[t-2], y[t] = w[t] + a^4 y[t-4]                        (depth four)
// The poles +-a (and +-ja) stay inside the unit circle, and a vector holding steps t and t+1 of
// both paths finds y[t-2] and y[t-4] in the same lanes of earlier vectors, so only the single
// multiply and add of the last line are loop-carried, once per two or four steps.
// The filter memory of the reference (x[t-1], y[t-1]) is all the past the recursion needs: with
// u[t-1] = v[t-1] = y[t-1] and y, v zero before that, the first steps come out exactly as from
// the original recursion (substitute and the extra terms cancel).
//
// The sections run as a skewed pipeline over pairs: in iteration i section k works on pair i - k,
// taking the pair its predecessor finished in the iteration before, so the sections of one
// iteration are independent and the processor overlaps them. The pipeline fills at the start of
// each call and drains at its end; outside 0 .. numPairs-1 a section leaves its state alone.
template <int NumCoefs>
template <typename LoadPair, typename StorePair, typename StoreTwoPairs, typename ReadInputs, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs>::runLookAhead (int numSteps, LoadPair loadPair, StorePair storePair, StoreTwoPairs storeTwoPairs, ReadInputs readInputs, WriteOutputs writeOutputs)
{
    constexpr int numSections = NumCoefs / 2;
    const int numPairs = std::max (numSteps, 0) / 2;

    if (numPairs > 0)
    {
        // Each holds a pair of steps; the later step, lanes 2-3, carries the filter memory.
        const __m128 zero = _mm_setzero_ps();
        const auto loadLaterStep = [zero] (const float* pathValues)
        {
            return _mm_loadh_pi (zero, reinterpret_cast<const __m64*> (pathValues));
        };

        // Section inputs come from the previous section's outputs: y of the last pair done and
        // of the pair before it. Only the first section keeps its own input memory.
        __m128 inputPrevious = loadLaterStep (previousInputs);
        __m128 uPrevious[numSections], vPrevious[numSections], yPrevious[numSections], yBeforePrevious[numSections];

#pragma GCC unroll 8
        for (int section = 0; section < numSections; ++section)
        {
            const __m128 lastOutput = loadLaterStep (previousOutputs + laneOf (section, 0));
            uPrevious[section] = lastOutput;
            vPrevious[section] = lastOutput;
            yPrevious[section] = lastOutput;
            yBeforePrevious[section] = zero;
        }

        // Returns the last section's output, pair iteration - (numSections - 1).
        const auto iterate = [&] (int iteration, auto partial)
        {
            __m128 lastOutput = zero;

            // Last section first, so that each reads what its predecessor did in the previous iteration.
#pragma GCC unroll 8
            for (int section = numSections - 1; section >= 0; --section)
            {
                const int pair = iteration - section;

                if constexpr (decltype (partial)::value)
                {
                    if (pair < 0 || pair >= numPairs)
                        continue;
                }

                __m128 x, xPrevious;

                if (section == 0)
                {
                    x = loadPair (pair);
                    xPrevious = inputPrevious;
                    inputPrevious = x;
                }
                else
                {
                    x = yPrevious[section - 1];
                    xPrevious = yBeforePrevious[section - 1];
                }

                const LookAheadConstants& k = lookAheadConstants[section];
                const __m128 a = _mm_load_ps (k.a);

                // (x[t-1], x[t]) and (u[t-1], u[t]) for both paths.
                const __m128 xDelayed = _mm_shuffle_ps (xPrevious, x, _MM_SHUFFLE (1, 0, 3, 2));
                const __m128 u = _mm_add_ps (_mm_mul_ps (x, a), xDelayed);
                const __m128 uDelayed = _mm_shuffle_ps (uPrevious[section], u, _MM_SHUFFLE (1, 0, 3, 2));
                const __m128 v = _mm_sub_ps (u, _mm_mul_ps (uDelayed, a));
                __m128 y;

                if constexpr (lookAheadDepth == 2)
                {
                    y = _mm_add_ps (v, _mm_mul_ps (yPrevious[section], _mm_load_ps (k.aSquared)));
                }
                else
                {
                    const __m128 w = _mm_add_ps (v, _mm_mul_ps (vPrevious[section], _mm_load_ps (k.aSquared)));
                    y = _mm_add_ps (w, _mm_mul_ps (yBeforePrevious[section], _mm_load_ps (k.aFourth)));
                }

                uPrevious[section] = u;
                vPrevious[section] = v;
                yBeforePrevious[section] = yPrevious[section];
                yPrevious[section] = y;

                if (section == numSections - 1)
                    lastOutput = y;
            }

            return lastOutput;
        };

        constexpr int pipelineDelay = numSections - 1;
        int iteration = 0;

        for (; iteration < std::min (pipelineDelay, numPairs); ++iteration)
            iterate (iteration, std::true_type());

        // Two iterations at a time, so that outputs leave in blocks of four steps.
        for (; iteration + 1 < numPairs; iteration += 2)
        {
            const __m128 first = iterate (iteration, std::false_type());
            const __m128 second = iterate (iteration + 1, std::false_type());
            storeTwoPairs (iteration - pipelineDelay, first, second);
        }

        for (; iteration < numPairs + pipelineDelay; ++iteration)
        {
            const __m128 output = iterate (iteration, std::true_type());

            if (iteration >= pipelineDelay)
                storePair (iteration - pipelineDelay, output);
        }

        const auto storeLaterStep = [] (float* pathValues, __m128 pair)
        {
            _mm_storeh_pi (reinterpret_cast<__m64*> (pathValues), pair);
        };

        storeLaterStep (previousInputs, inputPrevious);

#pragma GCC unroll 8
        for (int section = 0; section < numSections; ++section)
        {
            if (section > 0)
                storeLaterStep (previousInputs + laneOf (section, 0), yPrevious[section - 1]);

            storeLaterStep (previousOutputs + laneOf (section, 0), yPrevious[section]);
        }
    }

    const int done = 2 * numPairs;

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
