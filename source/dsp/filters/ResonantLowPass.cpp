// Single-precision arithmetic in the filter's own order of operations: results must stay bit-exact with
// the sound the presets were voiced with, so do not regroup the expressions.

#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/SameValue.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

namespace
{
/** 2 pi in single precision. */
constexpr float kTwoPi = 6.2831855f;

/** Largest stage coefficient; above it the feedback law would no longer keep the filter stable. */
constexpr float kMaximumStageCoefficient = 0.97499f;

/** Resonance scale: the strongest resonance stays just short of self-oscillation. */
constexpr float kResonanceScale = 0.99f;

/** Exponent of the resonance curve, spreading the audible range over the control's travel. */
constexpr float kResonanceExponent = 0.3f;

/** Extra feedback per squared stage coefficient, compensating the loss of the stages near Nyquist. */
constexpr float kFeedbackCurve = 1.1f;
}

ResonantLowPass::ResonantLowPass()
{
    setReadsControlSamplesOnly();
}

void ResonantLowPass::process (float* buffer, int n)
{
    const auto pullInput = [n] (auto& channel, float* block)
    { channel.Controlled::process (block, n); };

    if (channelPair.process (*this, buffer, n, pullInput, [&] (auto& other, float* otherBuffer)
                             { processPair (buffer, other, otherBuffer, n); }))
        return;

    Controlled::process (buffer, n);

    const bool controlled = getControlInput() != nullptr;
    const float* cutoffs = getControlValues();

    // Coefficients and stages in locals, so that they stay in registers while buffer is written;
    // a new cutoff changes only the coefficients, and a cutoff that repeats the last one leaves
    // them as they are (they always follow the stored cutoff).
    float s1 = stage1, s2 = stage2;
    float coefficient = f, loopGain = feedback;

    for (int i = 0; i < n; ++i)
    {
        if (controlled && isControlSample() && ! isSameValue (cutoffs[i], cutoff))
        {
            setCutOff (cutoffs[i]);
            coefficient = f;
            loopGain = feedback;
        }

        const float x = kInputScale * buffer[i];
        s1 = ((s1 - s2) * loopGain + (x - s1)) * coefficient + s1;
        s2 = (s1 - s2) * coefficient + s2;
        buffer[i] = s2 + s2;
    }

    stage1 = s1;
    stage2 = s2;
}

void ResonantLowPass::processPair (float* buffer, ResonantLowPass& other, float* otherBuffer, int n)
{
    const bool controlled = getControlInput() != nullptr;
    const bool otherControlled = other.getControlInput() != nullptr;
    const float* cutoffs = getControlValues();
    const float* otherCutoffs = other.getControlValues();

    // The same steps as process, once for each channel.
    float s1 = stage1, s2 = stage2;
    float coefficient = f, loopGain = feedback;
    float t1 = other.stage1, t2 = other.stage2;
    float otherCoefficient = other.f, otherLoopGain = other.feedback;

    for (int i = 0; i < n; ++i)
    {
        if (controlled && isControlSample() && ! isSameValue (cutoffs[i], cutoff))
        {
            setCutOff (cutoffs[i]);
            coefficient = f;
            loopGain = feedback;
        }

        if (otherControlled && other.isControlSample() && ! isSameValue (otherCutoffs[i], other.cutoff))
        {
            other.setCutOff (otherCutoffs[i]);
            otherCoefficient = other.f;
            otherLoopGain = other.feedback;
        }

        const float x = kInputScale * buffer[i];
        s1 = ((s1 - s2) * loopGain + (x - s1)) * coefficient + s1;
        s2 = (s1 - s2) * coefficient + s2;
        buffer[i] = s2 + s2;

        const float y = kInputScale * otherBuffer[i];
        t1 = ((t1 - t2) * otherLoopGain + (y - t1)) * otherCoefficient + t1;
        t2 = (t1 - t2) * otherCoefficient + t2;
        otherBuffer[i] = t2 + t2;
    }

    stage1 = s1;
    stage2 = s2;
    other.stage1 = t1;
    other.stage2 = t2;
}

void ResonantLowPass::pairWith (ResonantLowPass& other)
{
    ChannelPair<ResonantLowPass>::pair (*this, other);
}

void ResonantLowPass::setSamplingRate (float hz)
{
    Controlled::setSamplingRate (hz);
    setCutOff (cutoff);
    setResonance (resonance);
}

void ResonantLowPass::reset()
{
    f = 0.0f;
    q = 0.0f;
    feedback = 0.0f;
    stage1 = 0.0f;
    stage2 = 0.0f;
    setCutOff (cutoff);
    setResonance (resonance);
}

void ResonantLowPass::setCutOffInput (Processor* p)
{
    setControlInput (p);
}

void ResonantLowPass::setCutOff (float hz)
{
    cutoff = hz;
    f = std::min (kMaximumStageCoefficient, kTwoPi * hz / samplingRate);
    updateFeedback();
}

void ResonantLowPass::setResonance (float r)
{
    resonance = r;
    q = kResonanceScale * std::pow (r, kResonanceExponent);
    updateFeedback();
}

void ResonantLowPass::updateFeedback()
{
    feedback = q + q * (1.0f + f * (1.0f + kFeedbackCurve * f));
}

}
