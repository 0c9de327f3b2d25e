// Single-precision arithmetic in the filter's own order of operations: results must stay bit-exact with
// the sound the presets were voiced with, so do not regroup the expressions.

#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/SameValue.h"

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

    // The same steps as filterBlock, once for each channel.
    float low = lowState, band = bandState;
    float coefficient = f, damping = q, scale = inputScale;
    float otherLow = other.lowState, otherBand = other.bandState;
    float otherCoefficient = other.f, otherDamping = other.q, otherScale = other.inputScale;

    for (int i = 0; i < n; ++i)
    {
        if (controlled && isControlSample() && ! repeatsControlCutoff (cutoffs[i]))
        {
            applyControlCutoff (cutoffs[i]);
            coefficient = f;
            damping = q;
            scale = inputScale;
        }

        if (otherControlled && other.isControlSample() && ! other.repeatsControlCutoff (otherCutoffs[i]))
        {
            other.applyControlCutoff (otherCutoffs[i]);
            otherCoefficient = other.f;
            otherDamping = other.q;
            otherScale = other.inputScale;
        }

        const float x = buffer[i];
        low = low + coefficient * band;
        const float high = scale * x - low - damping * band;
        band = coefficient * high + band;
        buffer[i] = BandOutput ? band : high;

        const float y = otherBuffer[i];
        otherLow = otherLow + otherCoefficient * otherBand;
        const float otherHigh = otherScale * y - otherLow - otherDamping * otherBand;
        otherBand = otherCoefficient * otherHigh + otherBand;
        otherBuffer[i] = BandOutput ? otherBand : otherHigh;
    }

    lowState = low;
    bandState = band;
    other.lowState = otherLow;
    other.bandState = otherBand;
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
