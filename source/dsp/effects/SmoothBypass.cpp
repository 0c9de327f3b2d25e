// The wet level glides in double precision; the mix itself is single precision in the order
// (1 - w) * dry + w * wet.

#include "dsp/effects/SmoothBypass.h"

#include "dsp/mapping/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

namespace
{
/** A glide closer than this to its target has settled. */
constexpr float kSettledDistance = 1.0e-7f;

/** Below this wet level the chain is inaudible and is no longer run. */
constexpr double kBypassedLevel = 1.0e-7;

/** 1 - 2^-23: the wet level above which, once settled, the chain's output passes unmixed. */
constexpr double kFullyWetLevel = 1.0 - 1.0 / 8388608.0;
}

SmoothBypass::SmoothBypass()
    : smoothingTime (kDefaultSmoothingTime)
    , coefficient ((double) smoothingCoefficient (kDefaultSamplingRate, kDefaultSmoothingTime))
{
}

void SmoothBypass::process (float* output, int n)
{
    if (auto* other = channelPair.getPartner())
    {
        if (channelPair.takePending (output, n))
            return;

        float* const otherOutput = other->channelPair.getPendingBlock();

        if (! needsChain() && ! other->needsChain())
        {
            Base::process (output, n);
            other->Base::process (otherOutput, n);
            other->channelPair.setPending();
            return;
        }

        // Both dry blocks are in place before either chain runs, so the chains' units may pull
        // each other's inputs.
        Base::process (buffer, n);
        other->Base::process (other->buffer, n);

        chainSource.setSource (buffer, n);
        other->chainSource.setSource (other->buffer, n);

        renderFromDry (output, n);
        other->renderFromDry (otherOutput, n);
        other->channelPair.setPending();
        return;
    }

    if (! needsChain())
    {
        Base::process (output, n);
        return;
    }

    Base::process (buffer, n);
    chainSource.setSource (buffer, n);
    renderFromDry (output, n);
}

bool SmoothBypass::needsChain() const noexcept
{
    return chainEnd != nullptr && ! isBypassed();
}

bool SmoothBypass::isBypassed() const noexcept
{
    const float distance = std::abs ((float) (currentWetLevel - targetWetLevel));
    return currentWetLevel < kBypassedLevel && distance <= kSettledDistance;
}

void SmoothBypass::renderFromDry (float* output, int n)
{
    const float* dry = buffer;

    if (chainEnd == nullptr)
    {
        std::copy (dry, dry + n, output);
        return;
    }

    const float distance = std::abs ((float) (currentWetLevel - targetWetLevel));
    chainEnd->process (output, n);

    // A chain run only for the partner's sake leaves this channel dry.
    if (isBypassed())
    {
        std::copy (dry, dry + n, output);
        return;
    }

    if (distance > kSettledDistance || currentWetLevel <= kFullyWetLevel)
    {
        for (int i = 0; i < n; ++i)
        {
            currentWetLevel = currentWetLevel + (targetWetLevel - currentWetLevel) * coefficient;
            const float wet = (float) currentWetLevel;
            output[i] = (1.0f - wet) * dry[i] + wet * output[i];
        }
    }
}

void SmoothBypass::pairWith (SmoothBypass& other)
{
    ChannelPair<SmoothBypass>::pair (*this, other);
}

void SmoothBypass::setSamplingRate (float hz)
{
    Base::setSamplingRate (hz);

    if (chainEnd != nullptr)
        chainEnd->setSamplingRate (hz);

    setSmoothingTime (smoothingTime);
}

void SmoothBypass::reset()
{
    currentWetLevel = targetWetLevel;
}

void SmoothBypass::setBypassChain (Processor* start, Processor* end)
{
    chainStart = start;
    chainEnd = end;

    if (start != nullptr)
        start->setInput (&chainSource);

    if (end != nullptr)
        end->setSamplingRate (samplingRate);
}

void SmoothBypass::setBypassLevel (float x)
{
    targetWetLevel = 1.0 - (double) x;
}

void SmoothBypass::setSmoothingTime (float seconds)
{
    smoothingTime = seconds;
    coefficient = (double) smoothingCoefficient (samplingRate, seconds);
}

float SmoothBypass::getSmoothingTime() const
{
    return smoothingTime;
}

}
