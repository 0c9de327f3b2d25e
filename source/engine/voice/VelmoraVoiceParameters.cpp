#include "engine/voice/VelmoraVoice.h"

#include "engine/parameters/ParameterLaws.h"
#include "engine/voice/VoiceLaws.h"

#include "engine/parameters/NoteDurations.h"

#include <algorithm>
#include <cmath>

// The parameter map: oscillator, pitch, filters and spread (indices 1..27), the effects, delays,
// equaliser and master (94..121), and the dispatch to the modulator and envelope families.
// Every row reads other parameters from the voice's own copy, written before the row runs.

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

/** Longest free delay length in ms. */
constexpr float kLongestFreeDelayMs = 4000.0f;

/** Share of each delay channel fed into the other. */
constexpr float kDelayCrossFeed = 0.2f;

/** Span of the equaliser gain parameter in dB, centred on 0 dB. */
constexpr float kEqualiserGainSpanDb = 100.0f;

/** Below this the drive chain fades in; above it the chain is fully in circuit. */
constexpr float kDriveFadeInTop = 0.1f;

constexpr float kMsPerSecond = 1000.0f;
constexpr float kSecondsPerMinute = 60.0f;
} // namespace

void VelmoraVoice::parameterChanged (int index, float value)
{
    if (index < 0 || index >= kNumParameters)
        return;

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
        driveBypassL.setBypassLevel (1.0f - v / kDriveFadeInTop);
        driveBypassR.setBypassLevel (1.0f - v / kDriveFadeInTop);
        amount = kDriveFadeInTop;
    }
    else
    {
        driveBypassL.setBypassLevel (0.0f);
        driveBypassR.setBypassLevel (0.0f);
    }

    const float gain = driveGain (amount);
    const float postGain = drivePostGain (gain);
    driveGainL.setGain (gain);
    driveGainR.setGain (gain);
    drivePostGainL.setGain (postGain);
    drivePostGainR.setGain (postGain);
}

void VelmoraVoice::applyDelayLength (int channel)
{
    const float* const p = parameterValues;
    const float rate = (float) sampleRate;
    const int maxLength = hpfDelay.getChannel (channel)->getMaxDelayLength();
    int length = 0;

    if (p[kDelaySyncMode] != 1.0f)
    {
        const float value = p[channel == 0 ? kDelayLengthL : kDelayLengthR];
        length = std::min ((int) (value * kLongestFreeDelayMs * rate / kMsPerSecond), maxLength);
    }
    else
    {
        // A note too long for the line plays at a half, a quarter, ... of its length.
        const float value = p[channel == 0 ? kDelaySyncLengthL : kDelaySyncLengthR];
        length = (int) (rate * noteDurationBeats[noteDurationIndex (value)] / (tempo / kSecondsPerMinute));

        while (length > maxLength)
            length = length / 2;
    }

    hpfDelay.getChannel (channel)->setDelayLength (length);
    bpfDelay.getChannel (channel)->setDelayLength (length);
    parameterChanged (kHpfDelayFeedback, p[kHpfDelayFeedback]);
    parameterChanged (kBpfDelayFeedback, p[kBpfDelayFeedback]);
}

void VelmoraVoice::applyFeedback (SPKit::StereoDelay& delay, float v)
{
    // The longer channel's feedback is lowered so both channels fade at the same rate per second.
    delay.setCrossFeedLevel (kDelayCrossFeed);

    const float rate = (float) sampleRate;
    const float lengthL = (float) delay.getChannel (0)->getDelayLength() * kMsPerSecond / rate;
    const float lengthR = (float) delay.getChannel (1)->getDelayLength() * kMsPerSecond / rate;

    delay.getChannel (0)->setFeedbackLevel (balancedFeedback (v, lengthL, lengthR));
    delay.getChannel (1)->setFeedbackLevel (balancedFeedback (v, lengthR, lengthL));
}

void VelmoraVoice::applyEffectsRow (int index, float v)
{
    const float* const p = parameterValues;

    switch (index)
    {
        case kPhaserEnable:
            phaserBypassL.setBypassLevel (1.0f - v);
            phaserBypassR.setBypassLevel (1.0f - v);
            break;
        case kPhaserDepth:
            phaserL.setDepth (v);
            phaserR.setDepth (v);
            break;
        case kPhaserRate:
            phaserL.setRate (v);
            phaserR.setRate (v);
            break;
        case kPhaserRangeMin:
        case kPhaserRangeMax:
            for (auto* phaser : { &phaserL, &phaserR })
            {
                phaser->setRangeMin (frequencyLaw (p[kPhaserRangeMin]));
                phaser->setRangeMax (frequencyLaw (p[kPhaserRangeMax]));
            }
            break;
        case kPhaserFeedback:
            phaserL.setFeedback (v);
            phaserR.setFeedback (v);
            break;
        case kDelayEnable:
            for (auto* mute : { &hpfDelayMuteL, &hpfDelayMuteR, &bpfDelayMuteL, &bpfDelayMuteR })
                mute->setMute (v != 1.0f);
            break;
        case kDelaySyncMode:
        {
            static constexpr int freeLengths[] = { kDelayLengthL, kDelayLengthR };
            static constexpr int syncedLengths[] = { kDelaySyncLengthL, kDelaySyncLengthR };
            reapplyIndices (v == 1.0f ? syncedLengths : freeLengths, 2);
            break;
        }
        case kDelayLengthL:
        case kDelaySyncLengthL:
            applyDelayLength (0);
            break;
        case kDelayLengthR:
        case kDelaySyncLengthR:
            applyDelayLength (1);
            break;
        case kHpfDelayMix:
            hpfDelaySendL.setGain (v);
            hpfDelaySendR.setGain (v);
            break;
        case kHpfDelayFeedback:
            applyFeedback (hpfDelay, v);
            break;
        case kHpfDelayCutoff:
            hpfDelayTune.setGain (upperRatio (v));
            break;
        case kBpfDelayMix:
            bpfDelaySendL.setGain (v);
            bpfDelaySendR.setGain (v);
            break;
        case kBpfDelayFeedback:
            applyFeedback (bpfDelay, v);
            break;
        case kBpfDelayCutoff:
            bpfDelayTune.setUnit (upperRatio (v));
            break;
        case kEqEnable:
            eqBypassL.setBypassLevel (1.0f - v);
            eqBypassR.setBypassLevel (1.0f - v);
            break;
        case kEq1Type:
        case kEq2Type:
        case kEq1Frq:
        case kEq2Frq:
        case kEq1Q:
        case kEq2Q:
        case kEq1Gain:
        case kEq2Gain:
        {
            const bool first = index <= kEq1Gain;
            SPKit::BiQuad& left = first ? eq1L : eq2L;
            SPKit::BiQuad& right = first ? eq1R : eq2R;
            const int row = index - (first ? kEq1Type : kEq2Type);

            for (auto* band : { &left, &right })
            {
                if (row == 0)
                    band->setType (equaliserType (v));
                else if (row == 1)
                    band->setFrequency (frequencyLaw (v));
                else if (row == 2)
                    band->setQ (v);
                else
                    band->setGain ((v - 0.5f) * kEqualiserGainSpanDb);
            }
            break;
        }
        case kMasterLevel:
            outputL.setGain (levelLaw (v));
            outputR.setGain (levelLaw (v));
            break;
        default:
            break;
    }
}

} // namespace Halvorn
