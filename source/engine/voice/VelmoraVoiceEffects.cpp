#include "engine/voice/VelmoraVoice.h"

#include "engine/parameters/NoteDurations.h"
#include "engine/parameters/ParameterLaws.h"
#include "engine/voice/VoiceLaws.h"

#include <algorithm>
#include <cmath>

// The parameter map of the effects (indices 94..121): phaser, delays with their lengths and
// feedback, equaliser and the instance's master level.

namespace Halvorn
{
using namespace VoiceLaws;

namespace
{
/** Longest free delay length in ms. */
constexpr float kLongestFreeDelayMs = 4000.0f;

/** Share of each delay channel fed into the other. */
constexpr float kDelayCrossFeed = 0.2f;

/** Span of the equaliser gain parameter in dB, centred on 0 dB. */
constexpr float kEqualiserGainSpanDb = 100.0f;

constexpr float kMsPerSecond = 1000.0f;
constexpr float kSecondsPerMinute = 60.0f;
} // namespace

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
            // Its loop is a plain gain of 1, so with the cross-feed two equal lengths would repeat
            // at (1 + cross-feed) times the feedback. Scaled down with the cross-feed, the loop
            // never gains: full feedback holds the echoes, lower settings let them fade.
            applyFeedback (hpfDelay, v / (1.0f + kDelayCrossFeed));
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
