#pragma once

#include "dsp/graph/ChannelPair.h"
#include "dsp/graph/Controlled.h"
#include "dsp/graph/SameValue.h"

namespace SPKit
{

class ResonantLowPass;

/** The two-integrator state-variable filter. The control input carries the cutoff in Hz, kept
    within [1, rate / 6] so that the integrator coefficient never exceeds 1. This base passes its
    input unchanged; the high-pass and band-pass below output one of its states. */
class ChamberlinFilter : public virtual Controlled
{
public:
    /** Computes the coefficients for cutoff 1 Hz and resonance 0 at the default rate. */
    ChamberlinFilter();

    /** Stores hz, passes it on and recomputes the coefficients from the stored cutoff. */
    void setSamplingRate (float hz) override;

    /** Clears both integrators and recomputes the coefficients. */
    void reset() override;

    /** Links p as the control input that carries the cutoff in Hz. */
    virtual void setCutOffInput (Processor* p);

    /** Sets the cutoff in Hz, limited to [1, rate / 6]. */
    virtual void setCutOff (float hz);

    /** Sets the resonance, 0 (damping 1) to 1 (the least damping the filter allows). */
    virtual void setResonance (float r);

    /** Recomputes the integrator coefficient and the damping from cutoff and resonance. */
    virtual void calculateCoeffs();

    /** Runs this filter and other, the two channels of a stereo path with the same output, in one
        loop from now on (see ChannelPair); each gives the samples it gives alone. */
    void pairWith (ChamberlinFilter& other);

    /** From now on runs the pair's inputs, the two channels of a paired resonant low-pass, in the
        same loop as this pair: the four recursions overlap in time, and every sample is the one
        the filters give alone. Call on a paired channel whose input is lowPass and whose partner's
        input is lowPass's partner; anything else changes nothing. */
    void runWithLowPassInputs (ResonantLowPass& lowPass);

protected:
    /** Pulls the input and filters it, together with the partner channel while paired. */
    template <bool BandOutput>
    void processChannels (float* buffer, int n);

    /** Filters buffer in place, writing the band-pass output when BandOutput is set and the
        high-pass output otherwise. Applies a control value first on every sample that is due one. */
    template <bool BandOutput>
    void filterBlock (float* buffer, int n);

    float cutoff = 1.0f;
    float resonance = 0.0f;
    float f = 0.0f;
    float q = 0.0f;
    float inputScale = 0.0f;
    float lowState = 0.0f;
    float bandState = 0.0f;

private:
    friend class ChannelPair<ChamberlinFilter>;

    /** Runs both channels over their blocks, this one in buffer and the partner in its own. */
    template <bool BandOutput>
    void filterPair (float* buffer, ChamberlinFilter& other, float* otherBuffer, int n);

    /** Runs both channels' low-passes and then this pair on the low-passes' input blocks, lane 0 of
        the vectors this channel and lane 1 the partner. */
    template <bool BandOutput>
    void filterCascade (float* buffer, ChamberlinFilter& other, float* otherBuffer, int n);

    /** True when hz is the control cutoff applied last and neither the cutoff nor the rate has
        been set since: setCutOff would find the coefficients already following it. */
    bool repeatsControlCutoff (float hz) const noexcept
    {
        return controlCutoffApplied && isSameValue (hz, appliedControlCutoff);
    }

    /** Applies a cutoff from the control input and remembers it. */
    void applyControlCutoff (float hz);

    ChannelPair<ChamberlinFilter> channelPair;
    ResonantLowPass* lowPassInput = nullptr; // while it runs in this pair's loop
    float appliedControlCutoff = 0.0f;
    bool controlCutoffApplied = false;
};

/** The state-variable filter's high-pass output: 12 dB per octave below the cutoff. */
class ChamberlinHighPass : public ChamberlinFilter
{
public:
    /** Filters the input in place, applying a cutoff from the control input every update interval. */
    void process (float* buffer, int n) override;
};

/** The state-variable filter's band-pass output, 0 dB at the cutoff with resonance 0. */
class ChamberlinBandPass : public ChamberlinFilter
{
public:
    /** Filters the input in place, applying a cutoff from the control input every update interval. */
    void process (float* buffer, int n) override;
};

}
