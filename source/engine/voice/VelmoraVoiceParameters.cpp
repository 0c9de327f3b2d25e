#include "engine/voice/VelmoraVoice.h"

#include "engine/parameters/ParameterLaws.h"
#include "engine/voice/VoiceLaws.h"

#include <algorithm>
#include <cmath>

// The parameter map: the dispatch to the families of rows, the oscillator, pitch, filters and
// spread (indices 1..27) and the drive. Every row reads other parameters from the voice's own copy, written before the row runs.

namespace Halvorn
{
using namespace VoiceLaws;

namespace
{
/** Start ratio time of the pitch envelope in ms: a jump to its level. */
constexpr float kPitchEnvelopeJumpMs = 1.0f;

/** Gain of the spread filters' shelf at full spread and the top of the spread wave, in dB. */
constexpr float kSpreadShelfDb = 10.0f;

/** Seconds of delay the spread adds at full spread and the top of the spread wave. */
constexpr float kSpreadDelaySeconds = 0.0005f;

/** Below this the drive chain fades in; above it the chain is fully in circuit. */
constexpr float kDriveFadeInTop = 0.1f;
} // namespace

void VelmoraVoice::parameterChanged (int index, float value)
{
    if (index < 0 || index >= kNumParameters)
        return;

    wake();

    // The value is checked here, once: hosts, learnt controllers and stored files can send values
    // outside [0, 1] or not a number, which would put table indices and rates out of range.
    parameterValues[index] = toParameterRange (value);

    if (index <= kSpread)
        applyOscillatorRow (index, parameterValues[index]);
    else if (index <= kBleepSyncEnvHold)
        applyModulatorRow (index, parameterValues[index]);
    else if (index <= kDrive)
        applyAmplitudeRow (index, parameterValues[index]);
    else if (index <= kHpfEnvSyncRelease)
        applyFilterEnvelopeRow (index, parameterValues[index]);
    else
        applyEffectsRow (index, parameterValues[index]);
}

void VelmoraVoice::reapplyIndices (const int* indices, int count)
{
    for (int i = 0; i < count; ++i)
        parameterChanged (indices[i], parameterValues[indices[i]]);
}

void VelmoraVoice::applyOscillatorRow (int index, float v)
{
    const float* const p = parameterValues;

    switch (index)
    {
        case kOscPhase:
            oscillator.setShape (v);
            break;
        case kOscMod:
            oscillator.setDetune (detune (v));
            break;
        case kOscMultiLevel:
            oscillator.setMultiLevel (v);
            break;
        case kOscMultiSpread:
            oscillator.setMultiSpread (v);
            break;
        case kOscLowCut:
            oscillator.setFundamentalLevel (v);
            break;
        case kOscWave:
            oscillator.setOddOvertoneLevel (1.0f);
            oscillator.setEvenOvertoneLevel (1.0f - v);
            break;
        case kOscMass:
            oscillator.setLfoLevel (v);
            break;
        case kOscMassRate:
            oscillator.setLfoRate (v);
            break;
        case kOscMassSpread:
            oscillator.setLfoSpread (v);
            break;
        case kOscTrim:
            oscGainL.setGain (levelLaw (v));
            oscGainR.setGain (levelLaw (v));
            break;
        case kPitchPorta:
            noteGlide.setRate (timeMs (v));
            break;
        case kPitchOctave:
            tuneRatio.setUnit (ratio (v));
            break;
        case kPitchEnvTime:
        case kPitchEnvLevel:
            pitchEnvelope.setSlope (kPitchEnvelopeJumpMs, ratio (p[kPitchEnvLevel]), 0.5f, 0);
            pitchEnvelope.setSlope (timeMs (p[kPitchEnvTime]), 1.0f, 0.75f, 1);
            break;
        case kPitchLfo1Level:
            lfoPitchDepth.setGain (v - 0.5f);
            break;
        case kLpfCutoffPitchLevel:
            lpfKeyFollow.setGain (ratio (v));
            break;
        case kLpfCutoffEnvLevel:
            // Below the centre the envelope is inverted: 1 - E instead of E.
            if (v >= 0.5f)
                lpfEnvelopeShape.setCoeffs (1.0f, 0.0f);
            else
                lpfEnvelopeShape.setCoeffs (-1.0f, 1.0f);
            lpfEnvelopeDepth.setGain (std::abs (v - 0.5f));
            break;
        case kLpfCutoffLfoLevel:
            lfoLpfDepth.setGain (v - 0.5f);
            break;
        case kLpfResonance:
            lowPassL.setResonance (v);
            lowPassR.setResonance (v);
            break;
        case kLpfCutoffSpread:
            spreadCutoffL.setCoeffs (-v, 1.0f);
            spreadCutoffR.setCoeffs (v, 1.0f);
            break;
        case kHpfCutoffPitchLevel:
            hpfKeyFollow.setGain (ratio (v));
            break;
        case kHpfCutoffEnvLevel:
            if (v >= 0.5f)
                hpfEnvelopeShape.setCoeffs (1.0f, 0.0f);
            else
                hpfEnvelopeShape.setCoeffs (-1.0f, 1.0f);
            hpfEnvelopeDepth.setGain (std::abs (v - 0.5f));
            break;
        case kHpfCutoffLfoLevel:
            lfoHpfDepth.setGain (v - 0.5f);
            break;
        case kHpfResonance:
            highPassL.setResonance (v);
            highPassR.setResonance (v);
            break;
        case kSpreadLfoRate:
            spreadLfo.setFrequency (rateLaw (v));
            break;
        case kSpread:
        {
            // Each side follows its own half-wave, so the pairs get opposite signs.
            const float rate = (float) sampleRate;
            spreadFilterDepthL.setGain (-kSpreadShelfDb * v);
            spreadFilterDepthR.setGain (kSpreadShelfDb * v);
            spreadDelayDepthL.setGain (rate * kSpreadDelaySeconds * v);
            spreadDelayDepthR.setGain (-(rate * kSpreadDelaySeconds * v));
            break;
        }
        default:
            break; // kOscRetrigMode and kPitchBendRange are read at note time
    }
}

void VelmoraVoice::applyDrive (float v)
{
    // The drive chain fades in over the first tenth of the range at the gains of its start.
    float amount = v;

    if (v < kDriveFadeInTop)
    {
        drive.setBypassLevel (1.0f - v / kDriveFadeInTop);
        amount = kDriveFadeInTop;
    }
    else
    {
        drive.setBypassLevel (0.0f);
    }

    const float gain = driveGain (amount);
    const float postGain = drivePostGain (gain);
    driveGainL.setGain (gain);
    driveGainR.setGain (gain);
    drivePostGainL.setGain (postGain);
    drivePostGainR.setGain (postGain);
}

} // namespace Halvorn
