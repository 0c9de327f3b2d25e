// A resonant low-pass pair feeding a state-variable pair, the two channels of a stereo path, run in
// one loop. Each recursion is latency-bound; run one after another, the two pairs cost the sum of
// their latencies per sample, while in one loop the high-pass of a sample overlaps with the
// low-pass of the next. Both channels share the lanes of one vector (lane 0 this channel, lane 1
// the partner; lanes 2 and 3 idle). Every lane performs the single-precision operations of the
// filters' own loops in their order, so every sample is the one the filters give alone.

#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/SameValue.h"
#include "dsp/simd/Vector.h"

#include <algorithm>

namespace SPKit
{

namespace
{
using Simd::Float4;

/** Lane 0 this channel's value, lane 1 the partner's. */
inline Float4 channels (float thisChannel, float partner)
{
    return Float4 ({ thisChannel, partner, 0.0f, 0.0f });
}

/** Lanes 0 and 1 to thisChannel and partner. */
inline void split (Float4 v, float& thisChannel, float& partner)
{
    alignas (16) float lanes[4];
    v.store_aligned (lanes);
    thisChannel = lanes[0];
    partner = lanes[1];
}
}

template <bool BandOutput>
void ChamberlinFilter::filterCascade (float* buffer, ChamberlinFilter& other, float* otherBuffer, int n)
{
    ResonantLowPass& lowPass = *lowPassInput;
    ResonantLowPass& otherLowPass = *other.lowPassInput;

    const bool lowPassControlled = lowPass.getControlInput() != nullptr;
    const bool otherLowPassControlled = otherLowPass.getControlInput() != nullptr;
    const bool controlled = getControlInput() != nullptr;
    const bool otherControlled = other.getControlInput() != nullptr;
    const float* lowPassCutoffs = lowPass.getControlValues();
    const float* otherLowPassCutoffs = otherLowPass.getControlValues();
    const float* cutoffs = getControlValues();
    const float* otherCutoffs = other.getControlValues();

    // The low-pass: its two stages, stage coefficient and loop gain.
    Float4 stage1 = channels (lowPass.stage1, otherLowPass.stage1);
    Float4 stage2 = channels (lowPass.stage2, otherLowPass.stage2);
    Float4 stageCoefficient = channels (lowPass.f, otherLowPass.f);
    Float4 loopGain = channels (lowPass.feedback, otherLowPass.feedback);
    const Float4 lowPassInputScale (ResonantLowPass::kInputScale);

    // The state-variable filter: its integrators, integrator coefficient, damping and input scale.
    Float4 low = channels (lowState, other.lowState);
    Float4 band = channels (bandState, other.bandState);
    Float4 coefficient = channels (f, other.f);
    Float4 damping = channels (q, other.q);
    Float4 scale = channels (inputScale, other.inputScale);

    const auto runSamples = [&] (int begin, int end) SPKIT_KERNEL_LAMBDA
    {
        for (int i = begin; i < end; ++i)
        {
            const Float4 x = lowPassInputScale * channels (buffer[i], otherBuffer[i]);
            stage1 = ((stage1 - stage2) * loopGain + (x - stage1)) * stageCoefficient + stage1;
            stage2 = (stage1 - stage2) * stageCoefficient + stage2;
            const Float4 lowPassed = stage2 + stage2;

            low = low + coefficient * band;
            const Float4 high = scale * lowPassed - low - damping * band;
            band = coefficient * high + band;

            const Float4 out = BandOutput ? band : high;
            Simd::storeFirst (out, buffer + i, 0);
            Simd::storeFirst (Simd::shuffle<1, 1, 1, 1> (out, out), otherBuffer + i, 0);
        }
    };

    const auto followLowPassCutoffs = [&]
    {
        stageCoefficient = channels (lowPass.f, otherLowPass.f);
        loopGain = channels (lowPass.feedback, otherLowPass.feedback);
    };

    const auto followCutoffs = [&]
    {
        coefficient = channels (f, other.f);
        damping = channels (q, other.q);
        scale = channels (inputScale, other.inputScale);
    };

    // A new cutoff at sample i changes the coefficients from sample i on, as in the filters' own loops.
    const auto applyLowPassCutoff = [] (ResonantLowPass& filter, const float* values, int i)
    {
        if (isSameValue (values[i], filter.cutoff))
            return false;

        filter.setCutOff (values[i]);
        return true;
    };

    const auto applyCutoff = [] (ChamberlinFilter& filter, const float* values, int i)
    {
        if (filter.repeatsControlCutoff (values[i]))
            return false;

        filter.applyControlCutoff (values[i]);
        return true;
    };

    const bool regular = (! lowPassControlled || lowPass.hasRegularControlSamples()) && (! otherLowPassControlled || otherLowPass.hasRegularControlSamples()) && (! controlled || hasRegularControlSamples()) && (! otherControlled || other.hasRegularControlSamples());

    if (regular)
    {
        // The control samples visited by index: the samples between them run without a check.
        int lowPassNext = lowPassControlled ? lowPass.samplesUntilControlSample() : n;
        int otherLowPassNext = otherLowPassControlled ? otherLowPass.samplesUntilControlSample() : n;
        int next = controlled ? samplesUntilControlSample() : n;
        int otherNext = otherControlled ? other.samplesUntilControlSample() : n;
        int i = 0;

        for (;;)
        {
            const int end = std::min ({ lowPassNext, otherLowPassNext, next, otherNext, n });
            runSamples (i, end);
            i = end;

            if (i >= n)
                break;

            bool lowPassChange = false, change = false;

            if (i == lowPassNext)
            {
                lowPassChange = applyLowPassCutoff (lowPass, lowPassCutoffs, i) || lowPassChange;
                lowPassNext += lowPass.getUpdateInterval();
            }

            if (i == otherLowPassNext)
            {
                lowPassChange = applyLowPassCutoff (otherLowPass, otherLowPassCutoffs, i) || lowPassChange;
                otherLowPassNext += otherLowPass.getUpdateInterval();
            }

            if (i == next)
            {
                change = applyCutoff (*this, cutoffs, i) || change;
                next += getUpdateInterval();
            }

            if (i == otherNext)
            {
                change = applyCutoff (other, otherCutoffs, i) || change;
                otherNext += other.getUpdateInterval();
            }

            if (lowPassChange)
                followLowPassCutoffs();

            if (change)
                followCutoffs();
        }

        if (lowPassControlled)
            lowPass.skipControlSamples (n);

        if (otherLowPassControlled)
            otherLowPass.skipControlSamples (n);

        if (controlled)
            skipControlSamples (n);

        if (otherControlled)
            other.skipControlSamples (n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const bool lowPassChange = lowPassControlled && lowPass.isControlSample() && applyLowPassCutoff (lowPass, lowPassCutoffs, i);
            const bool otherLowPassChange = otherLowPassControlled && otherLowPass.isControlSample() && applyLowPassCutoff (otherLowPass, otherLowPassCutoffs, i);
            const bool change = controlled && isControlSample() && applyCutoff (*this, cutoffs, i);
            const bool otherChange = otherControlled && other.isControlSample() && applyCutoff (other, otherCutoffs, i);

            if (lowPassChange || otherLowPassChange)
                followLowPassCutoffs();

            if (change || otherChange)
                followCutoffs();

            runSamples (i, i + 1);
        }
    }

    split (stage1, lowPass.stage1, otherLowPass.stage1);
    split (stage2, lowPass.stage2, otherLowPass.stage2);
    split (low, lowState, other.lowState);
    split (band, bandState, other.bandState);
}

template void ChamberlinFilter::filterCascade<false> (float*, ChamberlinFilter&, float*, int);
template void ChamberlinFilter::filterCascade<true> (float*, ChamberlinFilter&, float*, int);

} // namespace SPKit
