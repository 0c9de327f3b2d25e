// Single-precision arithmetic in the filter's own order of operations: results must stay bit-exact with
// the sound the presets were voiced with, so do not regroup the expressions.

#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/SameValue.h"
#include "dsp/simd/Vector.h"

#include <cmath>

namespace SPKit
{

namespace
{
/** Pi in single precision. */
constexpr float kPi = 3.1415927f;

/** Lowest cutoff in Hz. */
constexpr float kMinimumCutoff = 1.0f;

/** The cutoff stays below rate / 6, where the integrator coefficient 2 sin(pi / 6) reaches 1. */
constexpr float kCutoffRateDivisor = 6.0f;

/** Least damping. Without damping (resonance 1) the two integrators form a lossless oscillator
    whose amplitude grows without bound when driven at the cutoff; this keeps the peak at +60 dB
    and only touches resonances above 0.998. */
constexpr float kMinimumDamping = 0.001f;
}

ChamberlinFilter::ChamberlinFilter()
{
    setReadsControlSamplesOnly();
    ChamberlinFilter::calculateCoeffs();
}

void ChamberlinFilter::setSamplingRate (float hz)
{
    controlCutoffApplied = false;
    Controlled::setSamplingRate (hz);
    calculateCoeffs();
}

void ChamberlinFilter::reset()
{
    inputScale = 0.0f;
    lowState = 0.0f;
    bandState = 0.0f;
    calculateCoeffs();
}

void ChamberlinFilter::setCutOffInput (Processor* p)
{
    setControlInput (p);
}

void ChamberlinFilter::applyControlCutoff (float hz)
{
    setCutOff (hz);
    appliedControlCutoff = hz;
    controlCutoffApplied = true;
}

void ChamberlinFilter::setCutOff (float hz)
{
    controlCutoffApplied = false;
    const float highest = samplingRate / kCutoffRateDivisor;
    float limited = hz;

    if (hz > highest)
        limited = highest;
    else if (hz < kMinimumCutoff)
        limited = kMinimumCutoff;

    // A cutoff input at rest repeats its value every update; the coefficients already follow it.
    if (isSameValue (limited, cutoff))
        return;

    cutoff = limited;
    calculateCoeffs();
}

void ChamberlinFilter::setResonance (float r)
{
    resonance = r;
    calculateCoeffs();
}

void ChamberlinFilter::calculateCoeffs()
{
    // A cutoff stored at a higher rate keeps its value when the rate drops, but the coefficient is
    // computed within this rate's limit: above it the integrators would run away.
    const float highest = samplingRate / kCutoffRateDivisor;
    const float effectiveCutoff = cutoff <= highest ? cutoff : highest;

    f = 2.0f * std::sin (kPi * effectiveCutoff / samplingRate);
    q = 1.0f - std::sqrt (resonance);

    if (! (q >= kMinimumDamping))
        q = kMinimumDamping;

    inputScale = 1.0f;
}

template <bool BandOutput>
void ChamberlinFilter::filterBlock (float* buffer, int n)
{
    const bool controlled = getControlInput() != nullptr;
    const float* cutoffs = getControlValues();

    // Coefficients and integrators in locals, so that they stay in registers while buffer is
    // written; a new cutoff changes only the coefficients.
    float low = lowState, band = bandState;
    float coefficient = f, damping = q, scale = inputScale;

    for (int i = 0; i < n; ++i)
    {
        if (controlled && isControlSample() && ! repeatsControlCutoff (cutoffs[i]))
        {
            applyControlCutoff (cutoffs[i]);
            coefficient = f;
            damping = q;
            scale = inputScale;
        }

        const float x = buffer[i];
        low = low + coefficient * band;
        const float high = scale * x - low - damping * band;
        band = coefficient * high + band;
        buffer[i] = BandOutput ? band : high;
    }

    lowState = low;
    bandState = band;
}

template <bool BandOutput>
void ChamberlinFilter::filterPair (float* buffer, ChamberlinFilter& other, float* otherBuffer, int n)
{
    const bool controlled = getControlInput() != nullptr;
    const bool otherControlled = other.getControlInput() != nullptr;
    const float* cutoffs = getControlValues();
    const float* otherCutoffs = other.getControlValues();

    // The same steps as filterBlock, both channels in the lanes of one vector: lane 0 this
    // channel, lane 1 the other (lanes 2 and 3 idle).
    using Simd::Float4;
    const auto channels = [] (float thisChannel, float otherChannel)
    { return Float4 ({ thisChannel, otherChannel, 0.0f, 0.0f }); };

    Float4 low = channels (lowState, other.lowState), band = channels (bandState, other.bandState);
    Float4 coefficient = channels (f, other.f), damping = channels (q, other.q), scale = channels (inputScale, other.inputScale);

    for (int i = 0; i < n; ++i)
    {
        const bool change = controlled && isControlSample() && ! repeatsControlCutoff (cutoffs[i]);
        const bool otherChange = otherControlled && other.isControlSample() && ! other.repeatsControlCutoff (otherCutoffs[i]);

        if (change)
            applyControlCutoff (cutoffs[i]);

        if (otherChange)
            other.applyControlCutoff (otherCutoffs[i]);

        if (change || otherChange)
        {
            coefficient = channels (f, other.f);
            damping = channels (q, other.q);
            scale = channels (inputScale, other.inputScale);
        }

        const Float4 x = channels (buffer[i], otherBuffer[i]);
        low = low + coefficient * band;
        const Float4 high = scale * x - low - damping * band;
        band = coefficient * high + band;

        const Float4 out = BandOutput ? band : high;
        Simd::storeFirst (out, buffer + i, 0);
        Simd::storeFirst (Simd::shuffle<1, 1, 1, 1> (out, out), otherBuffer + i, 0);
    }

    alignas (16) float lanes[2][4];
    low.store_aligned (lanes[0]);
    band.store_aligned (lanes[1]);
    lowState = lanes[0][0];
    bandState = lanes[1][0];
    other.lowState = lanes[0][1];
    other.bandState = lanes[1][1];
}

template <bool BandOutput>
void ChamberlinFilter::processChannels (float* buffer, int n)
{
    if (lowPassInput != nullptr)
    {
        // The low-passes' inputs and controls are pulled as the low-pass pair would pull them,
        // then the high-passes' controls, as their own pulls would.
        const auto pullLowPassInput = [n] (auto& channel, float* block)
        { channel.lowPassInput->Controlled::process (block, n); };

        if (channelPair.process (*this, buffer, n, pullLowPassInput, [&] (auto& other, float* otherBuffer)
                                 {
                                     inputControl (n);
                                     other.inputControl (n);
                                     filterCascade<BandOutput> (buffer, other, otherBuffer, n); }))
            return;
    }

    const auto pullInput = [n] (auto& channel, float* block)
    { channel.Controlled::process (block, n); };

    if (channelPair.process (*this, buffer, n, pullInput, [&] (auto& other, float* otherBuffer)
                             { filterPair<BandOutput> (buffer, other, otherBuffer, n); }))
        return;

    Controlled::process (buffer, n);
    filterBlock<BandOutput> (buffer, n);
}

void ChamberlinFilter::pairWith (ChamberlinFilter& other)
{
    ChannelPair<ChamberlinFilter>::pair (*this, other);
}

void ChamberlinFilter::runWithLowPassInputs (ResonantLowPass& lowPass)
{
    ChamberlinFilter* const partner = channelPair.getPartner();
    ResonantLowPass* const lowPassPartner = lowPass.channelPair.getPartner();

    if (partner == nullptr || lowPassPartner == nullptr || getInput() != &lowPass || partner->getInput() != lowPassPartner)
        return;

    lowPassInput = &lowPass;
    partner->lowPassInput = lowPassPartner;
}

void ChamberlinHighPass::process (float* buffer, int n)
{
    processChannels<false> (buffer, n);
}

void ChamberlinBandPass::process (float* buffer, int n)
{
    processChannels<true> (buffer, n);
}

}
