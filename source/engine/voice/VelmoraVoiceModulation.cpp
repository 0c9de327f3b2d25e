#include "engine/voice/VelmoraVoice.h"

#include "engine/parameters/ParameterLaws.h"
#include "engine/voice/VoiceLaws.h"

#include <iterator>

// The parameter map of the tempo-synced families: the three pitch modulators, the amplitude
// envelopes and the two filter envelopes, and the tempo change that re-applies their synced
// settings. Each family has a sync switch choosing between a synced set of rows (which act only
// while the switch is exactly 1) and a free set (acting whenever it is not, a value between 0 and
// 1 included, as the window shows it); the shared decay and sustain rows act always, taking the
// synced decay when the switch is exactly 1. So every program sets one whole set of times and
// inherits none from the program before it.

namespace Halvorn
{
using namespace VoiceLaws;

namespace
{
/** Duration of the sustain slope in ms: long enough to be held for ever. */
constexpr float kSustainForeverMs = 10000000.0f;

/** Curves of the modulator depth envelopes' delay and fade slopes. */
constexpr float kDelayCurve = 0.5f;
constexpr float kFadeCurve = 0.25f;

/** The slopes of the envelopes, by role. */
enum Slope
{
    attackSlope = 0,
    holdSlope,
    decaySlope,
    sustainSlope,
    releaseSlope
};

/** The slope an attack, hold or release row sets. */
int slopeFor (int index, int attackIndex, int holdIndex) noexcept
{
    return index == attackIndex ? attackSlope : (index == holdIndex ? holdSlope : releaseSlope);
}

/** The modulators' depth envelopes: restart, delay, fade-in, hold, fade-out. */
enum ModulatorSlope
{
    delaySlope = 1,
    fadeInSlope,
    modulatorHoldSlope,
    fadeOutSlope
};

/** The switch of one modulator and the first index (the rate) of its free and of its synced
    set; delay, fade and hold follow the rate in each set. */
struct ModulatorIndices
{
    int syncSwitch, freeRate, syncedRate;
};

constexpr ModulatorIndices lfoIndices{ kLfo1SyncMode, kLfo1Rate, kLfo1SyncRate };
constexpr ModulatorIndices vibraIndices{ kVibraSyncMode, kVibraRate, kVibraSyncRate };
constexpr ModulatorIndices trillIndices{ kBleepSyncMode, kBleepRate, kBleepSyncRate };

/** The indices of one filter envelope: its switch, attack..release, and synced attack..release. */
struct EnvelopeIndices
{
    int syncSwitch, attack, hold, decay, sustain, release, syncedAttack, syncedHold, syncedDecay, syncedRelease;
};

constexpr EnvelopeIndices lpfIndices{ kLpfEnvSyncMode, kLpfEnvAttack, kLpfEnvHold, kLpfEnvDecay, kLpfEnvSustain, kLpfEnvRelease,
                                      kLpfEnvSyncAttack, kLpfEnvSyncHold, kLpfEnvSyncDecay, kLpfEnvSyncRelease };
constexpr EnvelopeIndices hpfIndices{ kHpfEnvSyncMode, kHpfEnvAttack, kHpfEnvHold, kHpfEnvDecay, kHpfEnvSustain, kHpfEnvRelease,
                                      kHpfEnvSyncAttack, kHpfEnvSyncHold, kHpfEnvSyncDecay, kHpfEnvSyncRelease };

/** The synced settings a tempo change re-applies, in order. */
constexpr int tempoSyncedIndices[] = {
    kBleepSyncRate, kBleepSyncDelayTime, kBleepSyncEnvTime,
    kVibraSyncRate, kVibraSyncDelayTime, kVibraSyncEnvTime,
    kLfo1SyncRate, kLfo1SyncDelayTime, kLfo1SyncEnvTime,
    kAmpEnvSyncAttack, kAmpEnvSyncHold, kAmpEnvSyncDecay, kAmpEnvSyncRelease,
    kLpfEnvSyncAttack, kLpfEnvSyncHold, kLpfEnvSyncDecay, kLpfEnvSyncRelease,
    kHpfEnvSyncAttack, kHpfEnvSyncHold, kHpfEnvSyncDecay, kHpfEnvSyncRelease,
    kDelaySyncLengthL, kDelaySyncLengthR
};

/** Seconds per cycle of the band-pass delay's cutoff sweep times the tempo: 360 / bpm seconds
    is one cycle every six beats. */
constexpr float kTempoSweepSecondsTimesBpm = 360.0f;
} // namespace

void VelmoraVoice::applyModulatorRow (int index, float v)
{
    const float* const p = parameterValues;

    if (index == kVibraTune)
    {
        vibraPitchDepth.setGain (vibratoDepth (v));
        return;
    }

    if (index == kBleepTune)
    {
        // The square wave of +-1 becomes 0 or v - 0.5.
        trillShape.setCoeffs ((v - 0.5f) * 0.5f, (v - 0.5f) * 0.5f);
        return;
    }

    const ModulatorIndices* m = &trillIndices;
    SPKit::Oscillator* oscillator = &trillOscillator;
    SPKit::CubicEnv* envelope = &trillEnvelope;

    if (index < kVibraSyncMode)
    {
        m = &lfoIndices;
        oscillator = &lfoOscillator;
        envelope = &lfoEnvelope;
    }
    else if (index < kBleepSyncMode)
    {
        m = &vibraIndices;
        oscillator = &vibraOscillator;
        envelope = &vibraEnvelope;
    }

    const float mode = p[m->syncSwitch];

    if (index == m->syncSwitch)
    {
        // The hold rows are served by the fade rows, which read both.
        const int first = mode == 1.0f ? m->syncedRate : m->freeRate;
        const int set[] = { first, first + 1, first + 2 };
        reapplyIndices (set, 3);
        return;
    }

    const bool synced = index >= m->syncedRate;

    if (synced != (mode == 1.0f))
        return; // the other set is in force

    const int base = synced ? m->syncedRate : m->freeRate;
    auto time = [this, synced] (float value)
    { return synced ? syncedTimeMs (value, tempo) : timeMs (value); };

    switch (index - base)
    {
        case 0:
            oscillator->setFrequency (synced ? syncedRateHz (v, tempo) : rateLaw (v));
            break;
        case 1:
            envelope->setSlope (time (v), 0.0f, kDelayCurve, delaySlope);
            break;
        case 2:
        case 3:
        {
            // Held at exactly 1 the modulation stays on after the hold; else it fades out.
            const float fade = time (p[base + 2]);
            const float hold = time (p[base + 3]);
            envelope->setSlope (fade, 1.0f, kFadeCurve, fadeInSlope);
            envelope->setSlope (hold, 1.0f, kFadeCurve, modulatorHoldSlope);
            envelope->setSlope (fade, p[base + 3] == 1.0f ? 1.0f : 0.0f, kFadeCurve, fadeOutSlope);
            break;
        }
        default:
            break;
    }
}

void VelmoraVoice::applyAmplitudeRow (int index, float v)
{
    const float* const p = parameterValues;
    const float mode = p[kAmpEnvSyncMode];

    // Both amplitude envelopes get every setting, left first; each slope keeps its curve.
    auto setSlope = [this] (float ms, float level, int slope)
    {
        ampEnvelopeL.setSlope (ms, level, slope);
        ampEnvelopeR.setSlope (ms, level, slope);
    };

    switch (index)
    {
        case kAmp:
            masterGainL.setGain (levelLaw (v));
            masterGainR.setGain (levelLaw (v));
            break;
        case kAmpLfoLevel:
            lfoAmpDepth.setCoeffs (v, 1.0f);
            break;
        case kAmpEnvSyncMode:
        {
            static constexpr int freeSet[] = { kAmpEnvAttack, kAmpEnvHold, kAmpEnvDecay, kAmpEnvRelease };
            static constexpr int syncedSet[] = { kAmpEnvSyncAttack, kAmpEnvSyncHold, kAmpEnvSyncDecay, kAmpEnvSyncRelease };
            reapplyIndices (mode == 1.0f ? syncedSet : freeSet, 4);
            break;
        }
        case kAmpEnvAttack:
            if (mode != 1.0f)
                setSlope (timeMs (v), 1.0f, attackSlope);
            break;
        case kAmpEnvHold:
            if (mode != 1.0f)
                setSlope (timeMs (v), 1.0f, holdSlope);
            break;
        case kAmpEnvDecay:
        case kAmpEnvSustain:
        case kAmpEnvSyncDecay:
        {
            const float decay = mode == 1.0f ? syncedTimeMs (p[kAmpEnvSyncDecay], tempo) : timeMs (p[kAmpEnvDecay]);
            setSlope (decay, p[kAmpEnvSustain], decaySlope);
            setSlope (kSustainForeverMs, p[kAmpEnvSustain], sustainSlope);
            break;
        }
        case kAmpEnvRelease:
            if (mode != 1.0f)
                setSlope (timeMs (v), 0.0f, releaseSlope);
            break;
        case kAmpEnvSyncAttack:
            if (mode == 1.0f)
                setSlope (syncedTimeMs (v, tempo), 1.0f, attackSlope);
            break;
        case kAmpEnvSyncHold:
            if (mode == 1.0f)
                setSlope (syncedTimeMs (v, tempo), 1.0f, holdSlope);
            break;
        case kAmpEnvSyncRelease:
            if (mode == 1.0f)
                setSlope (syncedTimeMs (v, tempo), 0.0f, releaseSlope);
            break;
        case kDrive:
            applyDrive (v);
            break;
        default:
            break; // kAmpVeloSens is read at note time
    }
}

void VelmoraVoice::applyFilterEnvelopeRow (int index, float v)
{
    const float* const p = parameterValues;
    const EnvelopeIndices& e = index < kHpfEnvSyncMode ? lpfIndices : hpfIndices;
    SPKit::Envelope& envelope = index < kHpfEnvSyncMode ? lpfEnvelope : hpfEnvelope;
    const float mode = p[e.syncSwitch];

    if (index == e.syncSwitch)
    {
        const int freeSet[] = { e.attack, e.hold, e.decay, e.release };
        const int syncedSet[] = { e.syncedAttack, e.syncedHold, e.syncedDecay, e.syncedRelease };
        reapplyIndices (mode == 1.0f ? syncedSet : freeSet, 4);
    }
    else if (index == e.decay || index == e.sustain || index == e.syncedDecay)
    {
        const float decay = mode == 1.0f ? syncedTimeMs (p[e.syncedDecay], tempo) : timeMs (p[e.decay]);
        envelope.setSlope (decay, p[e.sustain], decaySlope);
        envelope.setSlope (kSustainForeverMs, p[e.sustain], sustainSlope);
    }
    else if (mode != 1.0f && (index == e.attack || index == e.hold || index == e.release))
    {
        envelope.setSlope (timeMs (v), index == e.release ? 0.0f : 1.0f, slopeFor (index, e.attack, e.hold));
    }
    else if (mode == 1.0f && (index == e.syncedAttack || index == e.syncedHold || index == e.syncedRelease))
    {
        envelope.setSlope (syncedTimeMs (v, tempo), index == e.syncedRelease ? 0.0f : 1.0f, slopeFor (index, e.syncedAttack, e.syncedHold));
    }
}

void VelmoraVoice::tempoChanged (float bpm)
{
    wake();
    tempo = bpm;
    reapplyIndices (tempoSyncedIndices, (int) std::size (tempoSyncedIndices));

    // The band-pass delay's cutoff sweeps once every six beats.
    tempoLfo.setFrequency (1.0f / (kTempoSweepSecondsTimesBpm / bpm));
}

} // namespace Halvorn
