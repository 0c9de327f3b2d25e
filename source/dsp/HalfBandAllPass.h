#pragma once

#include <algorithm>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define SPKIT_HALFBAND_SSE 1
#else
#define SPKIT_HALFBAND_SSE 0
#endif

namespace SPKit
{

/** The two all-pass paths of a polyphase half-band stage, run at the stage's lower rate.

    Each path is a cascade of first-order sections (a + z^-1) / (1 + a z^-1); path 0 takes the even
    coefficients, path 1 the odd ones. State lane i holds coefficient i, i.e. section i / 2 of path
    i % 2, so that four consecutive lanes form one SSE group of two sections of both paths. Every
    section computes y = (x - yPrevious) * a + xPrevious in single precision, in that order, in the
    scalar and in the vector code alike, so both give identical results. */
template <int NumCoefs>
class HalfBandAllPassPair
{
public:
    static_assert (NumCoefs >= 2 && NumCoefs % 2 == 0, "both paths need the same number of sections");

    /** True when the SSE code runs the sections (needs whole groups of four lanes). */
    static constexpr bool usesSimd = SPKIT_HALFBAND_SSE && NumCoefs % 4 == 0;

    /** Loads coefficients in design order (ascending, even ones for path 0), rounded to float. */
    void setCoefficients (const double* coefs)
    {
        for (int i = 0; i < NumCoefs; ++i)
            coefficients[i] = (float) coefs[i];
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

                for (int lane = path; lane < NumCoefs; lane += 2)
                {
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
    /** Vector version of runScalar with identical results. makeInput (t, firstGroupOutputs) returns
        the first group's inputs: path inputs for step t in lanes 0 and 1, lanes 0 and 1 of
        firstGroupOutputs in lanes 2 and 3. writeOutputs (t, v) receives the path outputs for step t
        in lanes 2 and 3 of v. */
    template <typename MakeInput, typename WriteOutputs>
    void runSimd (int numSteps, MakeInput makeInput, WriteOutputs writeOutputs);
#endif

private:
    alignas (16) float coefficients[NumCoefs] = {};
    alignas (16) float previousInputs[NumCoefs] = {};
    alignas (16) float previousOutputs[NumCoefs] = {};
};

#if SPKIT_HALFBAND_SSE
// The vector code runs the sections as a skewed pipeline. Within one step every group
// reads only what the groups produced in the previous step, so the groups are independent:
// lanes 0-1 of group g work on sample t - 2g, lanes 2-3 on sample t - 2g - 1. The last
// group's outputs therefore trail the input by 2G - 1 steps. To keep the filter exact (no
// added delay) each call fills the pipeline at its start and drains it at its end; in those
// steps a lane only updates its state while its sample lies inside the block, so every lane
// ends the call having processed exactly samples 0 .. n-1, as the scalar code does.
template <int NumCoefs>
template <typename MakeInput, typename WriteOutputs>
void HalfBandAllPassPair<NumCoefs>::runSimd (int numSteps, MakeInput makeInput, WriteOutputs writeOutputs)
{
    constexpr int numGroups = NumCoefs / 4;
    constexpr int pipelineDelay = 2 * numGroups - 1;

    if (numSteps <= 0)
        return;

    __m128 coef[numGroups], xPrevious[numGroups], yPrevious[numGroups], laneDelay[numGroups];

    for (int g = 0; g < numGroups; ++g)
    {
        coef[g] = _mm_load_ps (coefficients + 4 * g);
        xPrevious[g] = _mm_load_ps (previousInputs + 4 * g);
        yPrevious[g] = _mm_load_ps (previousOutputs + 4 * g);
        laneDelay[g] = _mm_setr_ps ((float) (2 * g), (float) (2 * g), (float) (2 * g + 1), (float) (2 * g + 1));
    }

    // Groups run from last to first so that each reads its predecessor's previous-step output.
    const auto fullStep = [&] (int t)
    {
        for (int g = numGroups - 1; g >= 0; --g)
        {
            const __m128 x = g > 0 ? _mm_shuffle_ps (yPrevious[g - 1], yPrevious[g], _MM_SHUFFLE (1, 0, 3, 2))
                                   : makeInput (t, yPrevious[0]);
            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (x, yPrevious[g]), coef[g]), xPrevious[g]);
            xPrevious[g] = x;
            yPrevious[g] = y;
        }
    };

    const __m128 blockLength = _mm_set1_ps ((float) numSteps);

    const auto partialStep = [&] (int t)
    {
        const __m128 step = _mm_set1_ps ((float) t);

        for (int g = numGroups - 1; g >= 0; --g)
        {
            __m128 x;

            if (g > 0)
                x = _mm_shuffle_ps (yPrevious[g - 1], yPrevious[g], _MM_SHUFFLE (1, 0, 3, 2));
            else if (t < numSteps)
                x = makeInput (t, yPrevious[0]);
            else
                x = _mm_shuffle_ps (yPrevious[0], yPrevious[0], _MM_SHUFFLE (1, 0, 1, 0));

            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (x, yPrevious[g]), coef[g]), xPrevious[g]);

            // A lane is live while its sample t - delay lies in 0 .. n-1.
            const __m128 live = _mm_and_ps (_mm_cmple_ps (laneDelay[g], step),
                                            _mm_cmplt_ps (step, _mm_add_ps (laneDelay[g], blockLength)));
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
        writeOutputs (t - pipelineDelay, yPrevious[numGroups - 1]);
    }

    for (; t < numSteps + pipelineDelay; ++t)
    {
        partialStep (t);
        writeOutputs (t - pipelineDelay, yPrevious[numGroups - 1]);
    }

    for (int g = 0; g < numGroups; ++g)
    {
        _mm_store_ps (previousInputs + 4 * g, xPrevious[g]);
        _mm_store_ps (previousOutputs + 4 * g, yPrevious[g]);
    }
}
#endif

}
