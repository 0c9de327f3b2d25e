// The bypass glide runs in double precision and the mix in single precision in the order
// (1 - w) * dry + w * wet, one glide for both channels (both always get the same bypass level).

#include "dsp/effects/StereoDrive.h"

#include "dsp/effects/StereoDriveStages.h"
#include "dsp/mapping/Smoothing.h"
#include "dsp/simd/Dispatch.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace SPKit
{

#if defined(__x86_64__)
/** The AVX2 instantiation, compiled in its own translation unit. */
void renderStereoDriveAvx2 (StereoDriveStages& stages, const float* preFiltered, float* wet, int n);
#endif

namespace
{
/** Corner of the band-limiting pre-filters, as a share of the channels' rate. */
constexpr float kPreFilterShare = 0.4f;

/** A glide closer than this to its target has settled. */
constexpr float kSettledDistance = 1.0e-7f;

/** Below this wet level the oversampled part is inaudible and is no longer run. */
constexpr double kBypassedLevel = 1.0e-7;

/** 1 - 2^-23: the wet level above which, once settled, the drive's output passes unmixed. */
constexpr double kFullyWetLevel = 1.0 - 1.0 / 8388608.0;

void renderBaseline (StereoDriveStages& stages, const float* preFiltered, float* wet, int n)
{
    renderStereoDrive<Simd::Doubled<Simd::Float4>, Simd::Float4> (stages, preFiltered, wet, n);
}

void renderScalarReference (StereoDriveStages& stages, const float* preFiltered, float* wet, int n)
{
    renderStereoDrive<Simd::ScalarLanes<8>, Simd::ScalarLanes<4>> (stages, preFiltered, wet, n);
}
}

StereoDrive::Channel::Channel (StereoDrive& ownerToUse, int index)
    : owner (ownerToUse)
    , channelIndex (index)
{
}

void StereoDrive::Channel::process (float* buffer, int n)
{
    owner.process (buffer, n, channelIndex);
}

void StereoDrive::Channel::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);
    owner.setSamplingRate (hz);
}

StereoDrive::StereoDrive()
    : channel0 (*this, 0)
    , channel1 (*this, 1)
    , stages (std::make_unique<StereoDriveStages>())
    , kernel (&renderBaseline)
    , glideCoefficient ((double) smoothingCoefficient (kDefaultSamplingRate, kDefaultSmoothingTime))
{
    for (int c = 0; c < 2; ++c)
    {
        preFilters[c].setInput (&preFilterSources[c]);
        preFilters[c].setType (BiQuad::lowPass);
        preFilters[c].setFrequency (kPreFilterShare * samplingRate);
    }

    preFilters[0].pairWith (preFilters[1]);

    setKernel (bestKernel());
}

StereoDrive::~StereoDrive() = default;

StereoDrive::Channel& StereoDrive::getChannel (int i) noexcept
{
    return i == 1 ? channel1 : channel0;
}

BiQuad& StereoDrive::getPreFilter (int i) noexcept
{
    return preFilters[i == 1 ? 1 : 0];
}

void StereoDrive::setBypassLevel (float x)
{
    targetWetLevel = 1.0 - (double) x;
}

void StereoDrive::resetBypass()
{
    currentWetLevel = targetWetLevel;
}

void StereoDrive::reset()
{
    for (auto& filter : preFilters)
        filter.reset();

    stages->up.clear();
    stages->down.clear();
}

float StereoDrive::getOversampledRate() const noexcept
{
    return samplingRate * (float) kHiirOversampling;
}

bool StereoDrive::isAvailable (Kernel k) noexcept
{
    if (k == Kernel::avx2)
        return Simd::processorHasAvx2();

    return true;
}

StereoDrive::Kernel StereoDrive::bestKernel() noexcept
{
    return isAvailable (Kernel::avx2) ? Kernel::avx2 : Kernel::baseline;
}

void StereoDrive::setKernel (Kernel k) noexcept
{
    if (! isAvailable (k))
        return;

    switch (k)
    {
        case Kernel::scalarReference:
            kernel = &renderScalarReference;
            break;
        case Kernel::baseline:
            kernel = &renderBaseline;
            break;
#if defined(__x86_64__)
        case Kernel::avx2:
            kernel = &renderStereoDriveAvx2;
            break;
#else
        case Kernel::avx2:
            break;
#endif
    }
}

void StereoDrive::setSamplingRate (float hz)
{
    samplingRate = hz;

    for (auto& filter : preFilters)
        filter.setSamplingRate (hz);

    glideCoefficient = (double) smoothingCoefficient (hz, kDefaultSmoothingTime);
}

void StereoDrive::process (float* buffer, int n, int channel)
{
    assert (n <= kMaxBlockSize);
    channel = channel == 1 ? 1 : 0;

    if (pendingChannel != channel)
        computeBlock (n);

    pendingChannel = pendingChannel == channel ? -1 : 1 - channel;
    std::copy (wet[channel], wet[channel] + std::max (n, 0), buffer);
}

void StereoDrive::computeBlock (int n)
{
    if (n <= 0)
        return;

    // Both dry blocks first, as each channel's bypass would pull them.
    channel0.Base::process (dry[0], n);
    channel1.Base::process (dry[1], n);

    const float distance = std::abs ((float) (currentWetLevel - targetWetLevel));

    if (currentWetLevel < kBypassedLevel && distance <= kSettledDistance)
    {
        std::copy (dry[0], dry[0] + n, wet[0]);
        std::copy (dry[1], dry[1] + n, wet[1]);
        return;
    }

    // Both sources first: the paired pre-filters run both channels on the first pull.
    for (int c = 0; c < 2; ++c)
        preFilterSources[c].setSource (dry[c], n);

    for (int c = 0; c < 2; ++c)
        preFilters[c].process (preFiltered[c], n);

    kernel (*stages, preFiltered[0], wet[0], n);

    if (distance > kSettledDistance || currentWetLevel <= kFullyWetLevel)
    {
        for (int i = 0; i < n; ++i)
        {
            currentWetLevel = currentWetLevel + (targetWetLevel - currentWetLevel) * glideCoefficient;
            const float wetLevel = (float) currentWetLevel;
            wet[0][i] = (1.0f - wetLevel) * dry[0][i] + wetLevel * wet[0][i];
            wet[1][i] = (1.0f - wetLevel) * dry[1][i] + wetLevel * wet[1][i];
        }
    }
}

}
