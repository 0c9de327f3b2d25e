#include "engine/voice/VelmoraVoice.h"

#include "engine/voice/VoiceLaws.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

// Note events, the pitch wheel, program changes and flushing. None of them creates, links or
// allocates anything: they only move settings and states of the units.

namespace Halvorn
{
namespace
{
/** The shortest slope time an envelope accepts, in ms: the smallest positive normal float. */
constexpr float kShortestSlopeMs = std::numeric_limits<float>::min();

/** Milliseconds of velocity ramp per unit of the amplitude envelope's present level. */
constexpr float kVelocityRampMsPerLevel = 10.0f;

/** The release slope of the amplitude and filter envelopes. */
constexpr int kReleaseSlope = 4;

/** Highest pitch-wheel position. */
constexpr float kPitchWheelTop = 16383.0f;

/** Temporary detune that spreads the unison voices' phases while the detune is 0. */
constexpr float kPhaseSpreadDetune = 0.125f;

constexpr float kTwoPi = 6.2831855f;
constexpr float kEightPi = 25.132742f;

/** Clears the running state of each unit, in order. */
void resetEach (std::initializer_list<SPKit::Processor*> units)
{
    for (auto* unit : units)
        unit->reset();
}

/** A switch parameter is on only at exactly 1. */
bool isOn (float value) noexcept
{
    return value == 1.0f;
}
} // namespace

void VelmoraVoice::startNote (int note, float velocity, SynthesizerSound*, int)
{
    wake();

    // A host that changed the rate without the set-up call: catch up without allocating (the
    // delay lines stay those of the last set-up call).
    const float rate = (float) sampleRate;

    if (rate != oscillator.getSamplingRate())
    {
        applySampleRate (rate);
        parameterChanged (kSpread, parameterValues[kSpread]);
        parameterChanged (kDelaySyncMode, parameterValues[kDelaySyncMode]);
    }

    // A fresh note starts at its own pitch, with no glide from the previous one.
    const float frequency = VoiceLaws::noteFrequency (note);
    noteFrequency.setUnit (frequency);
    noteGlide.initialize (frequency);

    // The velocity gain moves from where it is over 10 ms per unit of the amplitude level, so a
    // note played into a sounding one does not click, and one played into silence is at once.
    const float gain = VoiceLaws::velocityGain (velocity, parameterValues[kAmpVeloSens]);
    const float levelL = ampEnvelopeL.getCurrentLevel();
    const float levelR = ampEnvelopeR.getCurrentLevel();
    const float rampL = levelL > 0.0f ? kVelocityRampMsPerLevel * levelL : 0.0f;
    const float rampR = levelR > 0.0f ? kVelocityRampMsPerLevel * levelR : 0.0f;
    velocityEnvelopeL.setSlope (std::max (rampL, kShortestSlopeMs), gain, 0);
    velocityEnvelopeR.setSlope (std::max (rampR, kShortestSlopeMs), gain, 0);
    velocityEnvelopeL.setCurrentSlope (0);
    velocityEnvelopeR.setCurrentSlope (0);

    // Every envelope restarts from its present level, never from zero.
    ampEnvelopeL.setCurrentSlope (0);
    ampEnvelopeR.setCurrentSlope (0);
    lpfEnvelope.setCurrentSlope (0);
    hpfEnvelope.setCurrentSlope (0);
    pitchEnvelope.setCurrentSlope (0);
    lfoEnvelope.setCurrentSlope (0);
    vibraEnvelope.setCurrentSlope (0);
    trillEnvelope.setCurrentSlope (0);

    if (isOn (parameterValues[kLfo1RetrigMode]))
        lfoOscillator.reset();

    if (isOn (parameterValues[kVibraRetrigMode]))
        vibraOscillator.reset();

    if (isOn (parameterValues[kBleepRetrigMode]))
        trillOscillator.setPhase (0.0f);

    if (isOn (parameterValues[kOscRetrigMode]))
    {
        // Restarted into a sounding note (its release, say), the oscillator ramps across the
        // jump in phase instead of clicking.
        if (levelL > 0.0f || levelR > 0.0f)
            oscillator.rampAcrossPhaseChange();

        const float phase = parameterValues[kOscPhase];
        const float mod = parameterValues[kOscMod];
        const float detune = oscillator.getDetune();

        if (phase == 0.0f)
        {
            oscillator.setPhase (0.0f);
        }
        else if (mod > 0.0f && detune > 0.0f)
        {
            oscillator.setPhase (kTwoPi * phase / detune);
        }
        else if (mod >= 0.0f)
        {
            // Without detune the voices would all land on one phase; a brief detune spreads them.
            oscillator.setDetune (kPhaseSpreadDetune);
            oscillator.setPhase (kEightPi * phase);
            oscillator.setDetune (0.0f);
        }
    }

    bpfDelayEnvelopeL.setCurrentSlope (0);
    bpfDelayEnvelopeR.setCurrentSlope (0);
}

void VelmoraVoice::updateNote (int note, float, SynthesizerSound*, int)
{
    wake();
    noteFrequency.setUnit (VoiceLaws::noteFrequency (note));
}

void VelmoraVoice::stopNote (bool allowTailOff)
{
    wake();
    lpfEnvelope.setCurrentSlope (kReleaseSlope);
    hpfEnvelope.setCurrentSlope (kReleaseSlope);
    ampEnvelopeL.setCurrentSlope (kReleaseSlope);
    ampEnvelopeR.setCurrentSlope (kReleaseSlope);

    // Without tail-off the voice is only marked idle: its release still runs and is heard.
    if (! allowTailOff)
    {
        playingNote = -1;
        playingSound = nullptr;
    }
}

void VelmoraVoice::pitchWheelMoved (int value)
{
    wake();

    // The bend amount is half the bend in octaves (the bend's octave unit has a range of 4).
    bendAmount.setUnit (((float) value / kPitchWheelTop - 0.5f) * (2.0f * parameterValues[kPitchBendRange]));
}

void VelmoraVoice::currentProgramChanged (int)
{
    wake();

    // Smoothed units start the new program from 0 and rise to the values it brings.
    for (SPKit::SmoothGain* gain : { &lfoPitchDepth, &vibraPitchDepth, &oscGainL, &oscGainR, &lpfKeyFollow,
                                     &lfoLpfDepth, &lpfEnvelopeDepth, &hpfKeyFollow, &lfoHpfDepth, &hpfEnvelopeDepth,
                                     &driveGainL, &driveGainR, &drivePostGainL, &drivePostGainR, &hpfDelaySendL,
                                     &hpfDelaySendR, &bpfDelaySendL, &bpfDelaySendR, &masterGainL, &masterGainR })
    {
        gain->setGain (0.0f);
        gain->reset();
    }

    for (SPKit::SmoothLinear* linear : { &trillShape, &lfoAmpDepth })
    {
        linear->setCoeffs (0.0f, 0.0f);
        linear->reset();
    }

    for (SPKit::SmoothBypass* bypass : { &phaserBypassL, &phaserBypassR, &eqBypassL, &eqBypassR })
        bypass->reset();

    drive.resetBypass();

    hpfDelay.reset();
    bpfDelay.reset();

    resetEach ({ &hpfDelayFilterL, &hpfDelayFilterR,
                 &bpfDelayFilterL, &bpfDelayFilterR,
                 &spreadDelayL, &spreadDelayR,
                 &lowPassL, &lowPassR,
                 &highPassL, &highPassR,
                 &eq1L, &eq1R,
                 &eq2L, &eq2R,
                 &spreadFilterL, &spreadFilterR,
                 &dcBlockL, &dcBlockR });
    drive.reset();

    // In the release every envelope goes to its end; before it the modulators restart and the
    // note goes on; after it nothing is left to do.
    const int slope = ampEnvelopeL.getCurrentSlope();
    const int lastSlope = ampEnvelopeL.getNumSlopes() - 1;

    if (slope == lastSlope)
    {
        for (auto* envelope : { &ampEnvelopeL, &ampEnvelopeR, &lfoEnvelope, &vibraEnvelope, &trillEnvelope })
            envelope->reset();
    }
    else if (slope < lastSlope)
    {
        lfoEnvelope.setCurrentSlope (0);
        vibraEnvelope.setCurrentSlope (0);
        trillEnvelope.setCurrentSlope (0);
    }
}

void VelmoraVoice::flush()
{
    wake();
    hpfDelay.reset();
    bpfDelay.reset();

    resetEach ({ &bpfDelayFilterL, &bpfDelayFilterR,
                 &spreadDelayL, &spreadDelayR,
                 &lowPassL, &lowPassR,
                 &highPassL, &highPassR,
                 &eq1L, &eq1R,
                 &eq2L, &eq2R,
                 &spreadFilterL, &spreadFilterR,
                 &dcBlockL, &dcBlockR });
    drive.reset();

    bendAmount.setUnit (0.0f);
    bendGlide.initialize (0.0f);

    // Set up anew: the master level starts where it is set, without a glide.
    outputL.reset();
    outputR.reset();
}

} // namespace Halvorn
