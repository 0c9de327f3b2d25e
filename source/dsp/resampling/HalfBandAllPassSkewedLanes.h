#pragma once

#include "dsp/resampling/HalfBandAllPass.h"

namespace SPKit
{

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

}
