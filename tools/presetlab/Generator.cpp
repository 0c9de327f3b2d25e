/*
 * Designs the parameter values of a preset from its name, category and row number. generateRow
 * copies the initial row, seeds a random generator and lets one design function per category write
 * through a Designer, which converts musical units to values from 0 to 1. Within a design function
 * general settings come first and words found in the name overwrite them, so later matches win.
 * Rules based on the row number then add further sections. usesSection and movesWithTempo read a
 * finished row and tell what is active in it.
 */
#include "PresetLab.h"

#include "engine/parameters/VelmoraParameterIndex.h"

#include <cmath>

namespace PresetLab
{
using namespace Halvorn;

namespace
{
// Normalised values of the value laws, so that templates read in musical units.
float timeValue (float ms)
{
    // The inverse of T: 80 ms gives the cube root of 0.008, which is 0.2. Times above 10000 ms
    // exceed 1 and are clamped by Designer::set.
    return std::cbrt (ms / 10000.0f);
} // T(v) = 10000 v^3 ms
float octaveValue (float octaves)
{
    // One octave up is 0.55, one down 0.45, and 0.5 leaves the pitch alone; the ends lie ten
    // octaves away.
    return 0.5f + octaves / 20.0f;
} // Q(v) = 2^((v - 0.5) 20)
float modOctaves (float octaves)
{
    // The same slope as octaveValue, but for a depth: 0.5 means no modulation, and usesSection
    // relies on that. A negative depth falls below 0.5.
    return 0.5f + octaves / 20.0f;
} // a depth of 0.05 is one octave
float rateValue (float hz)
{
    // 1 Hz sits at 0.5 and 6 Hz at about 0.68. The rate must be above zero because of the
    // logarithm.
    return 0.5f + std::log (hz) / 10.0f;
} // R(v) = e^((v - 0.5) 10)
float syncedNote (int entry)
{
    // Aims at the middle of a slot one twentieth wide, so that rounding cannot slip into a
    // neighbouring entry. The table runs backwards: entry 10 gives 0.475 and entry 19 gives 0.025.
    return 1.0f - ((float) entry + 0.5f) / 20.0f;
} // entry of the note table
float syncedBeats (float beats)
{
    return beats / 8.0f;
} // S(v) = 8 v beats

// Note table entries.
constexpr int k1_32 = 4, k1_16t = 6, k1_16 = 7, k1_8t = 9, k1_8 = 10, k1_8d = 11, k1_4 = 13, k1_2 = 16, k1_1 = 19;

// Holds references to the row and the generator of its caller, so writes land in that row at once
// and each random draw moves the sequence on. An added or removed draw therefore changes the
// values drawn after it for the same preset.
struct Designer
{
    Row& v;
    juce::Random& random;
    const juce::String lowerName;

    float between (float a, float b)
    {
        return a + (b - a) * random.nextFloat();
    }
    bool named (const char* word) const
    {
        // Matches anywhere inside the name, also within a longer word, and needs its argument in
        // lower case.
        return lowerName.contains (word);
    }
    bool chance (float p)
    {
        return random.nextFloat() < p;
    }
    void set (int index, float value)
    {
        // Values are clamped here, so the callers may overshoot; the index is used as it is and
        // must be valid.
        v[(size_t) index] = juce::jlimit (0.0f, 1.0f, value);
    }

    void oscillator (float wave, float detune, float multi, float spread)
    {
        set (kOscWave, wave);
        // The phase is drawn on each call, so calling this twice for one preset uses up two draws.
        set (kOscPhase, between (0.0f, 1.0f));
        set (kOscMod, detune);
        set (kOscMultiLevel, multi);
        set (kOscMultiSpread, spread);
    }

    void ampEnvelope (float attackMs, float decayMs, float sustain, float releaseMs)
    {
        set (kAmpEnvSyncMode, 0.0f);
        set (kAmpEnvAttack, timeValue (attackMs));
        set (kAmpEnvDecay, timeValue (decayMs));
        set (kAmpEnvSustain, sustain);
        set (kAmpEnvRelease, timeValue (releaseMs));
    }

    void lowPass (float octavesAbovePitch, float resonance)
    {
        set (kLpfCutoffPitchLevel, octaveValue (octavesAbovePitch));
        set (kLpfResonance, resonance);
    }

    void lowPassEnvelope (float octaves, float attackMs, float decayMs, float sustain, float releaseMs)
    {
        // The depth is relative to the cutoff set by lowPass, so the two are chosen together: a
        // low cutoff leaves room for a large sweep.
        set (kLpfCutoffEnvLevel, modOctaves (octaves));
        set (kLpfEnvSyncMode, 0.0f);
        set (kLpfEnvAttack, timeValue (attackMs));
        set (kLpfEnvDecay, timeValue (decayMs));
        set (kLpfEnvSustain, sustain);
        set (kLpfEnvRelease, timeValue (releaseMs));
    }

    void highPass (float octavesBelowPitch)
    {
        // The sign is turned round: an argument of 1 puts the cutoff one octave below the pitch,
        // at 0.45.
        set (kHpfCutoffPitchLevel, octaveValue (-octavesBelowPitch));
    }

    void highPassEnvelope (float octaves, float decayMs, float sustain)
    {
        set (kHpfCutoffEnvLevel, modOctaves (octaves));
        set (kHpfEnvSyncMode, 0.0f);
        set (kHpfEnvAttack, timeValue (2.0f));
        set (kHpfEnvDecay, timeValue (decayMs));
        set (kHpfEnvSustain, sustain);
        set (kHpfEnvRelease, timeValue (200.0f));
    }

    /** The first modulator, free (rate in Hz) or synced (a note table entry when entry >= 0). */
    void lfo (float hz, int entry, float pitchOctaves, float lpfOctaves, float amp)
    {
        // Only one of hz and entry is used. Synced callers pass 0 for hz, which is never
        // converted, and free callers pass -1 for entry.
        if (entry >= 0)
        {
            set (kLfo1SyncMode, 1.0f);
            set (kLfo1SyncRate, syncedNote (entry));
        }
        else
        {
            set (kLfo1SyncMode, 0.0f);
            set (kLfo1Rate, rateValue (hz));
        }
        // The pitch depth is added as it stands, while the filter depth is divided by 20: an
        // argument of 0.02 gives 0.52. All three depths are rewritten, so a second call replaces
        // the first modulator entirely.
        set (kPitchLfo1Level, 0.5f + pitchOctaves);
        set (kLpfCutoffLfoLevel, modOctaves (lpfOctaves));
        set (kAmpLfoLevel, amp);
    }

    void vibrato (float depth, float hz, float delayMs)
    {
        set (kVibraSyncMode, 0.0f);
        // The depth is an offset from the neutral 0.5, not a number of octaves.
        set (kVibraTune, 0.5f + depth);
        set (kVibraRate, rateValue (hz));
        set (kVibraDelayTime, timeValue (delayMs));
        set (kVibraEnvTime, timeValue (delayMs * 0.5f));
    }

    void trill (float depth, int entry, float hz)
    {
        // Also a plain offset from 0.5; designArp passes 1/20 for an octave step. A negative entry
        // selects the free rate.
        set (kBleepTune, 0.5f + depth);
        if (entry >= 0)
        {
            set (kBleepSyncMode, 1.0f);
            set (kBleepSyncRate, syncedNote (entry));
        }
        else
        {
            set (kBleepSyncMode, 0.0f);
            set (kBleepRate, rateValue (hz));
        }
    }

    void pitchEnvelope (float startOctaves, float ms)
    {
        // The sign gives the side the pitch starts from: 1 octave is stored as 0.55 and -1 as
        // 0.45.
        set (kPitchEnvLevel, octaveValue (startOctaves));
        set (kPitchEnvTime, timeValue (ms));
    }

    void delay (int leftEntry, int rightEntry, float hpfSend, float bpfSend, float feedback)
    {
        set (kDelayEnable, 1.0f);
        set (kDelaySyncMode, 1.0f);
        set (kDelaySyncLengthL, syncedNote (leftEntry));
        set (kDelaySyncLengthR, syncedNote (rightEntry));
        // Both filtered sends share one feedback argument, but the band-pass path gets only 80
        // percent of it: 0.45 becomes 0.36.
        set (kHpfDelayMix, hpfSend);
        set (kHpfDelayFeedback, feedback);
        set (kHpfDelayCutoff, between (0.05f, 0.2f));
        set (kBpfDelayMix, bpfSend);
        set (kBpfDelayFeedback, feedback * 0.8f);
        set (kBpfDelayCutoff, between (0.1f, 0.3f));
    }

    void phaser (float depth, float hz, float feedback)
    {
        set (kPhaserEnable, 1.0f);
        set (kPhaserDepth, depth);
        // Despite its name hz is stored directly as the normalised value, without rateValue.
        set (kPhaserRate, hz);
        // The two random ranges do not overlap, so the lower limit stays below the upper one.
        set (kPhaserRangeMin, between (0.35f, 0.5f));
        set (kPhaserRangeMax, between (0.7f, 0.85f));
        set (kPhaserFeedback, feedback);
    }

    void spread (float amount, float hz)
    {
        set (kSpread, amount);
        set (kSpreadLfoRate, rateValue (hz));
    }

    /** A gentle tilt: a lift or a cut of a few dB on one band. */
    void equaliser()
    {
        set (kEqEnable, 1.0f);
        set (kEq1Frq, between (0.25f, 0.45f));
        set (kEq1Q, between (0.2f, 0.5f));
        // The first band's gain is drawn above 0.5 and the second's below it, which makes the
        // tilt.
        set (kEq1Gain, between (0.53f, 0.57f));
        set (kEq2Frq, between (0.75f, 0.9f));
        set (kEq2Q, between (0.2f, 0.5f));
        set (kEq2Gain, between (0.44f, 0.48f));
    }

    void drive (float amount)
    {
        set (kDrive, amount);
    }
};

// Starts from a short filter envelope over a low cutoff and retriggered oscillators. The name
// words are tested independently, so a name may match several and keep the parts that no later
// match rewrites.
void designBass (Designer& d)
{
    d.oscillator (d.chance (0.6f) ? 0.0f : 1.0f, d.between (0.0f, 0.35f), d.between (0.3f, 1.0f), d.between (0.0f, 0.3f));
    d.lowPass (d.between (1.0f, 2.5f), d.between (0.15f, 0.55f));
    d.lowPassEnvelope (d.between (2.0f, 4.0f), 1.0f, d.between (120.0f, 400.0f), d.between (0.0f, 0.3f), 80.0f);
    d.ampEnvelope (2.0f, d.between (300.0f, 900.0f), d.between (0.6f, 0.9f), d.between (40.0f, 120.0f));
    d.set (kPitchPorta, d.chance (0.4f) ? timeValue (d.between (20.0f, 60.0f)) : 0.0f);
    d.set (kOscRetrigMode, 1.0f);

    if (d.named ("dist") || d.named ("massive") || d.named ("driver") || d.named ("rezz"))
        d.drive (d.between (0.3f, 0.6f));
    if (d.named ("phase"))
        d.phaser (d.between (0.6f, 0.9f), d.between (0.1f, 0.4f), d.between (0.2f, 0.5f));
    if (d.named ("wobb"))
        d.lfo (0, k1_8, 0, d.between (1.5f, 3.0f), 0);
    // Replaces the drawn filter setting with a nearly closed one. If the name also matches the
    // acid case below, that filter wins, but the lower octave stays.
    if (d.named ("sub") || d.named ("woofer") || d.named ("boom"))
    {
        d.lowPass (0.6f, 0.05f);
        d.set (kPitchOctave, octaveValue (-1.0f));
        d.set (kOscLowCut, 1.0f);
    }
    if (d.named ("acid"))
    {
        d.lowPass (0.5f, 0.75f);
        d.lowPassEnvelope (5.0f, 1.0f, 180.0f, 0.0f, 60.0f);
    }
    if (d.named ("dub") || d.named ("echo"))
        d.delay (k1_8d, k1_4, 0.25f, 0.15f, 0.35f);
    // With "up" anywhere in the name the note starts an octave below and rises, otherwise it falls
    // from an octave above.
    if (d.named ("whammy") || d.named ("alpha"))
        d.pitchEnvelope (d.named ("up") ? -1.0f : 1.0f, 120.0f);
    if (d.named ("organic") || d.named ("roots"))
        d.set (kOscMass, d.between (0.2f, 0.4f));
}

// Gives each lead a vibrato, so the vibrato rule at the end of generateRow never applies to this
// category.
void designLead (Designer& d)
{
    d.oscillator (d.between (0.0f, 1.0f), d.between (0.2f, 0.6f), d.between (0.5f, 1.0f), d.between (0.1f, 0.5f));
    d.lowPass (d.between (3.0f, 6.0f), d.between (0.1f, 0.45f));
    d.lowPassEnvelope (d.between (1.0f, 3.0f), 5.0f, d.between (200.0f, 600.0f), d.between (0.4f, 0.8f), 150.0f);
    d.ampEnvelope (d.between (3.0f, 20.0f), 500.0f, 1.0f, d.between (80.0f, 250.0f));
    d.vibrato (d.between (0.03f, 0.08f), d.between (4.5f, 6.5f), d.between (200.0f, 600.0f));
    d.set (kPitchPorta, timeValue (d.between (20.0f, 120.0f)));

    if (d.named ("scream") || d.named ("aggress") || d.named ("dist") || d.named ("driv") || d.named ("beast") || d.named ("chainsaw") || d.named ("boost"))
        d.drive (d.between (0.3f, 0.7f));
    if (d.named ("sync") || d.named ("bleep"))
        d.trill (0.05f, d.named ("bleep") ? k1_16 : k1_8, 0);
    if (d.named ("ice") || d.named ("neutrino") || d.named ("dream"))
        d.delay (k1_8d, k1_4, 0.3f, 0.2f, 0.4f);
    if (d.named ("sad") || d.named ("crying") || d.named ("solo"))
        d.vibrato (0.1f, 5.0f, 400.0f);
    if (d.named ("porta"))
        d.set (kPitchPorta, timeValue (250.0f));
    // A fixed wave without detune or spread, and a cutoff eight octaves up, stored as 0.9, so the
    // filter hardly colours the tone.
    if (d.named ("chip") || d.named ("atari"))
    {
        d.oscillator (1.0f, 0.0f, 1.0f, 0.0f);
        d.lowPass (8.0f, 0.0f);
    }
    if (d.named ("chaos") || d.named ("wiggle") || d.named ("snake"))
        d.lfo (d.between (3.0f, 7.0f), -1, d.between (0.005f, 0.02f), 1.0f, 0);
    // If the name also matched the group above, this call wipes its pitch depth, since lfo writes
    // all its depths.
    if (d.named ("didge") || d.named ("horn") || d.named ("pipes"))
        d.lfo (d.between (4.0f, 8.0f), -1, 0, d.between (1.0f, 2.0f), 0.2f);
    if (d.named ("beast")) // growls an octave below the other driven leads
        d.set (kPitchOctave, octaveValue (-1.0f));
    if (d.named ("impact")) // each note strikes from an octave above
        d.pitchEnvelope (1.0f, 80.0f);
}

// Keys fade while held, as the amplitude sustain is at most 0.15. Several words replace the
// envelope or filter as a whole.
void designKeys (Designer& d)
{
    d.oscillator (d.between (0.0f, 1.0f), d.between (0.0f, 0.4f), d.between (0.2f, 1.0f), d.between (0.0f, 0.4f));
    d.lowPass (d.between (1.5f, 4.0f), d.between (0.05f, 0.4f));
    d.lowPassEnvelope (d.between (2.0f, 4.0f), 1.0f, d.between (150.0f, 500.0f), d.between (0.0f, 0.3f), 200.0f);
    d.ampEnvelope (d.between (1.0f, 5.0f), d.between (500.0f, 1000.0f), d.between (0.0f, 0.15f), d.between (150.0f, 400.0f));
    d.set (kOscRetrigMode, 1.0f);

    if (d.named ("bell") || d.named ("box") || d.named ("fragile") || d.named ("icy") || d.named ("cryon"))
    {
        d.set (kPitchOctave, octaveValue (1.0f));
        d.set (kOscMass, d.between (0.1f, 0.3f));
        d.lowPass (6.0f, 0.1f);
        d.ampEnvelope (1.0f, d.between (900.0f, 1600.0f), 0.0f, d.between (500.0f, 900.0f));
        d.delay (k1_8d, k1_4, 0.2f, 0.1f, 0.3f);
    }
    // Comes after the bell group: a name that matches both keeps the raised octave and the echo
    // but gets this shorter envelope.
    if (d.named ("pluck") || d.named ("koto") || d.named ("clav") || d.named ("pick") || d.named ("perc"))
        d.ampEnvelope (1.0f, d.between (150.0f, 400.0f), 0.0f, d.between (60.0f, 150.0f));
    if (d.named ("phase") || d.named ("dream"))
        d.phaser (d.between (0.5f, 0.9f), d.between (0.1f, 0.5f), d.between (0.2f, 0.5f));
    if (d.named ("tremolo"))
        d.lfo (6.0f, -1, 0, 0, 0.7f);
    if (d.named ("arp") || d.named ("delay") || d.named ("dubby") || d.named ("fxed"))
        d.delay (k1_8, k1_8d, 0.3f, 0.2f, 0.45f);
    // The cutoff starts half an octave above the pitch, at 0.525, and the envelope depth of five
    // octaves, at 0.75, makes the audible sweep.
    if (d.named ("attack") || d.named ("reso") || d.named ("wah"))
    {
        d.lowPass (0.5f, 0.7f);
        d.lowPassEnvelope (5.0f, 1.0f, 250.0f, 0.0f, 100.0f);
    }
    if (d.named ("kick") || d.named ("laser"))
        d.pitchEnvelope (2.0f, 60.0f);
    if (d.named ("chaos") || d.named ("vibra"))
        d.vibrato (0.12f, 6.0f, 100.0f);
}

// Slow envelopes, full multi level, a spread stage and a slow filter modulation are common to all
// pads. generateRow leaves the spread alone for this category for that reason.
void designPad (Designer& d)
{
    d.oscillator (d.between (0.0f, 1.0f), d.between (0.4f, 0.8f), 1.0f, d.between (0.3f, 0.8f));
    d.lowPass (d.between (2.0f, 4.5f), d.between (0.05f, 0.35f));
    d.lowPassEnvelope (d.between (1.0f, 2.5f), d.between (400.0f, 1500.0f), d.between (800.0f, 2000.0f), d.between (0.4f, 0.8f), 1500.0f);
    d.ampEnvelope (d.between (200.0f, 900.0f), 1000.0f, d.between (0.7f, 1.0f), d.between (700.0f, 2000.0f));
    d.spread (d.between (0.2f, 0.6f), d.between (0.2f, 1.0f));
    d.lfo (d.between (0.1f, 0.5f), -1, 0, d.between (0.3f, 1.0f), 0);
    d.set (kPitchPorta, timeValue (d.between (60.0f, 200.0f)));

    if (d.named ("phase") || d.named ("moog") || d.named ("soft") || d.named ("schwell"))
        d.phaser (d.between (0.5f, 0.9f), d.between (0.05f, 0.3f), d.between (0.2f, 0.6f));
    if (d.named ("wind") || d.named ("immaterial") || d.named ("lost") || d.named ("trees"))
        d.set (kOscMass, d.between (0.3f, 0.6f));
    if (d.named ("bell") || d.named ("pick") || d.named ("long") || d.named ("dream"))
        d.delay (k1_4, k1_8d, 0.25f, 0.2f, 0.45f);
    if (d.named ("bass"))
    {
        d.set (kPitchOctave, octaveValue (-1.0f));
        d.lowPass (1.5f, 0.3f);
    }
    // The attack takes half of the three seconds that phraseFor holds a pad.
    if (d.named ("rise") || d.named ("slow"))
        d.ampEnvelope (1500.0f, 1000.0f, 1.0f, 1500.0f);
    if (d.named ("metal"))
        d.set (kOscMass, 0.5f);
}

// Serves two categories: with bleep set the trill, the higher octave and the delay are certain and
// the filter modulation is a matter of chance; without it the modulation is certain.
void designArp (Designer& d, bool bleep)
{
    d.oscillator (d.between (0.0f, 1.0f), d.between (0.0f, 0.4f), d.between (0.4f, 1.0f), d.between (0.0f, 0.4f));
    d.lowPass (d.between (1.5f, 4.0f), d.between (0.2f, 0.6f));
    d.ampEnvelope (2.0f, 300.0f, d.between (0.6f, 1.0f), d.between (60.0f, 200.0f));

    // The sixteenth stands twice, so it is drawn in two of six cases and the others in one.
    const int entries[] = { k1_16, k1_16, k1_8, k1_16t, k1_8t, k1_32 };
    // Drawn before the branches so that trill and modulation run at the same note length, unless
    // the name asks for a slow trill.
    const int entry = entries[d.random.nextInt (6)];

    if (bleep || d.named ("trill") || d.named ("cannibal") || d.named ("marvin") || d.named ("squiggle"))
    {
        // Octave, fifth or fourth steps on the beat grid.
        const float steps[] = { 1.0f / 20.0f, 7.0f / 12.0f / 20.0f, 5.0f / 12.0f / 20.0f };
        // Half of the trills use a doubled step: an octave becomes two, a fourth becomes ten
        // semitones.
        d.trill (steps[d.random.nextInt (3)] * (d.chance (0.5f) ? 1.0f : 2.0f), d.named ("slow") ? k1_4 : entry, 0);
        d.set (kPitchOctave, octaveValue (bleep ? 1.0f : 0.0f));
    }
    if (! bleep || d.chance (0.3f))
        d.lfo (0, entry, 0, d.between (1.5f, 3.5f), d.chance (0.4f) ? 0.6f : 0.0f);
    if (bleep || d.chance (0.4f))
        d.delay (k1_8d, k1_4, 0.3f, 0.2f, d.between (0.3f, 0.5f));
    if (d.named ("dirt") || d.named ("rezz") || d.named ("pumping"))
        d.drive (d.between (0.2f, 0.5f));
    if (d.named ("acid") || d.named ("wah"))
        d.lowPass (0.5f, 0.75f);
    // Has to follow the trill branch, which also sets the octave.
    if (d.named ("bass"))
        d.set (kPitchOctave, octaveValue (-1.0f));
    if (d.named ("sync"))
        d.set (kAmpEnvSyncMode, 1.0f), d.set (kAmpEnvSyncDecay, syncedBeats (0.5f)), d.set (kAmpEnvSyncRelease, syncedBeats (0.25f));
}

// Heavy drive and an open filter are common to all; the generic drive rule in generateRow
// therefore skips this category.
void designBuzz (Designer& d)
{
    d.oscillator (d.between (0.0f, 0.5f), d.between (0.3f, 0.9f), 1.0f, d.between (0.2f, 0.7f));
    d.lowPass (d.between (4.0f, 8.0f), d.between (0.2f, 0.5f));
    d.ampEnvelope (d.between (2.0f, 20.0f), 500.0f, 1.0f, d.between (80.0f, 250.0f));
    d.drive (d.between (0.4f, 0.85f));

    if (d.named ("electri") || d.named ("raidon") || d.named ("hex"))
        d.lfo (d.between (5.0f, 12.0f), -1, 0, d.between (1.0f, 2.5f), 0);
    if (d.named ("wobble") || d.named ("drone"))
        d.lfo (0, k1_8, 0, 2.5f, 0);
    if (d.named ("hornet") || d.named ("scream"))
        d.vibrato (0.1f, 7.0f, 0.0f);
    if (d.named ("snare"))
    {
        d.ampEnvelope (1.0f, 250.0f, 0.0f, 100.0f);
        d.set (kOscMass, 0.8f);
    }
    if (d.named ("tivoli") || d.named ("raster"))
        d.phaser (0.8f, 0.3f, 0.5f);
}

void designSfx (Designer& d)
{
    d.oscillator (d.between (0.0f, 1.0f), d.between (0.0f, 0.7f), d.between (0.3f, 1.0f), d.between (0.0f, 0.6f));
    d.lowPass (d.between (2.0f, 6.0f), d.between (0.2f, 0.7f));
    d.ampEnvelope (d.between (2.0f, 50.0f), 800.0f, d.between (0.6f, 1.0f), d.between (150.0f, 600.0f));

    // Every effect moves strongly: a pitch sweep, a fast wide modulation or a filter sweep.
    switch (d.random.nextInt (3))
    {
        case 0:
            // The first draw only decides the direction, with even odds; the second gives the
            // distance, up to 4 octaves above or 3 below.
            d.pitchEnvelope (d.between (-3.0f, 3.0f) >= 0 ? d.between (1.5f, 4.0f) : -d.between (1.5f, 3.0f), d.between (200.0f, 1500.0f));
            break;
        case 1:
            d.lfo (d.between (2.0f, 12.0f), -1, d.between (0.03f, 0.15f), d.between (0.0f, 2.0f), 0);
            break;
        default:
            // Lowers the cutoff again before the wide modulation, so that a swing of three to six
            // octaves has room above it.
            d.lowPass (d.between (0.5f, 1.5f), d.between (0.5f, 0.8f));
            d.lfo (d.between (0.5f, 4.0f), -1, 0, d.between (3.0f, 6.0f), 0);
            break;
    }

    if (d.named ("kick") || d.named ("perc") || d.named ("drum") || d.named ("drop") || d.named ("bubble") || d.named ("blubber"))
    {
        d.pitchEnvelope (d.between (2.0f, 4.0f), d.between (60.0f, 250.0f));
        d.ampEnvelope (1.0f, d.between (200.0f, 500.0f), 0.15f, 100.0f);
    }
    // Overwrites the modulator chosen above, but a pitch envelope from the first case stays, and
    // both then act together.
    if (d.named ("siren") || d.named ("ufo") || d.named ("alien") || d.named ("creature") || d.named ("monster"))
        d.lfo (d.between (0.5f, 3.0f), -1, d.between (0.08f, 0.2f), 0, 0);
    if (d.named ("water") || d.named ("watery") || d.named ("drippy") || d.named ("liquid"))
        d.trill (d.between (0.05f, 0.2f), -1, d.between (4.0f, 12.0f));
    if (d.named ("delay") || d.named ("echo") || d.named ("gone") || d.named ("speleo") || d.named ("dubby") || d.named ("feedback"))
        d.delay (k1_8d, k1_4, 0.3f, 0.25f, 0.45f);
    if (d.named ("lofi") || d.named ("telephone") || d.named ("voice"))
    {
        d.highPass (1.0f);
        d.equaliser();
    }
    if (d.named ("spread"))
        d.spread (0.9f, 0.7f);
    if (d.named ("glitch") || d.named ("error") || d.named ("scratch"))
        d.trill (0.15f, k1_32, 0);
    if (d.named ("fade") || d.named ("suspend") || d.named ("vinter"))
        d.ampEnvelope (400.0f, 1000.0f, 1.0f, 1500.0f);
    // Tested last, so it replaces the pitch envelope of the drum group while keeping its short
    // amplitude envelope.
    if (d.named ("zap") || d.named ("laser") || d.named ("gun"))
        d.pitchEnvelope (3.0f, 300.0f);
}
} // namespace

Row generateRow (int row, const juce::String& name, const juce::String& category, const Row& init)
{
    Row v = init;
    // The seed mixes name and row, so a preset draws the same sequence on each run, and equal
    // names in different rows still differ.
    juce::Random random ((juce::int64) name.hashCode64() * 31 + row);
    // Must stay within this function, as it refers to the local row and generator.
    Designer d{ v, random, name.toLowerCase() };

    if (category == "Bass")
        designBass (d);
    else if (category == "Lead")
        designLead (d);
    else if (category == "Keys")
        designKeys (d);
    else if (category == "Pad")
        designPad (d);
    else if (category == "Arp")
        designArp (d, false);
    else if (category == "Bleep")
        designArp (d, true);
    else if (category == "Buzz")
        designBuzz (d);
    else
        designSfx (d);

    // Sections spread over the bank: a high-pass envelope on every seventh row, a spread stage on
    // every fifth non-pad, the equaliser on every eleventh row.
    if (row % 7 == 3)
    {
        d.highPass (d.between (0.5f, 1.5f));
        // The depth is negative and the sustain 0, so the cutoff dips at the start of a note and
        // then returns to the level set above.
        d.highPassEnvelope (d.between (-3.0f, -1.5f), d.between (150.0f, 500.0f), 0.0f);
    }
    if (row % 5 == 1 && category != "Pad")
        d.spread (d.between (0.1f, 0.4f), d.between (0.3f, 2.0f));
    if (row % 11 == 4)
        d.equaliser();
    // This rule and the next two act only where the section is still neutral, so a phaser, drive
    // or vibrato from the design is not overwritten.
    if (row % 9 == 2 && v[kPhaserEnable] == 0.0f && category != "Bass")
        d.phaser (d.between (0.4f, 0.8f), d.between (0.1f, 0.5f), d.between (0.1f, 0.4f));
    if (row % 13 == 5 && v[kDrive] == 0.0f && category != "Pad" && category != "Bass")
        d.drive (d.between (0.12f, 0.3f));
    if (row % 6 == 0 && v[kVibraTune] == 0.5f && category != "Bass")
        d.vibrato (d.between (0.02f, 0.06f), d.between (4.0f, 6.0f), 300.0f);

    // Switch values between the settings: the envelope keeps its attack and release
    // from the previous program while the decay and sustain apply.
    if (category == "Lead" || category == "Buzz")
    {
        if (row == 5 || row == 12 || row == 30)
            v[kAmpEnvSyncMode] = 0.5f;
        if (row == 14 || row == 31 || row == 49)
            v[kAmpEnvSyncMode] = 0.189428f;
    }
    // Lies between off and on; usesSection tests for above zero and so counts this phaser as used.
    if (row == 66)
        v[kPhaserEnable] = 0.962035f;

    // Written last, so presets leave here with the same amplitude value whatever their design.
    d.set (kAmp, 0.5f);
    return v;
}

// The position of a name is its section number in usesSection; both lists and the count below must
// change together.
const char* const sectionNames[] = { "Osc", "Pitch", "LPF", "HPF", "Spread", "LFO", "Vibra", "Trill", "Amp", "Drive", "LPF env", "HPF env", "Phaser", "Delay", "Eq" };
const int numSections = 15;

// Two kinds of test: sections without a depth of their own count as used when a value differs from
// the initial row, the rest when their depth or switch leaves its neutral value.
bool usesSection (const Row& v, const Row& init, int section)
{
    auto differs = [&] (int from, int to)
    {
        // Exact comparison works because untouched values are plain copies of the initial row.
        // Both ends of the range are included.
        for (int i = from; i <= to; ++i)
            if (v[(size_t) i] != init[(size_t) i])
                return true;
        return false;
    };

    switch (section)
    {
        case 0:
            // The number ranges depend on the order of the parameter indices, so moving a
            // parameter there shifts a section's limits.
            return differs (0, 10);
        case 1:
            return differs (11, 16);
        case 2:
            return differs (17, 21);
        case 3:
            return differs (22, 25);
        case 4:
            return v[kSpread] > 0.0f;
        case 5:
            // The rate and mode do not count: a modulator that reaches no target is unused.
            // Two-sided depths rest at 0.5, the amplitude depth at 0.
            return v[kPitchLfo1Level] != 0.5f || v[kLpfCutoffLfoLevel] != 0.5f || v[kHpfCutoffLfoLevel] != 0.5f || v[kAmpLfoLevel] > 0.0f;
        case 6:
            return v[kVibraTune] != 0.5f;
        case 7:
            return v[kBleepTune] != 0.5f;
        case 8:
            return differs (62, 72);
        case 9:
            return v[kDrive] > 0.0f;
        case 10:
            return v[kLpfCutoffEnvLevel] != 0.5f;
        case 11:
            return v[kHpfCutoffEnvLevel] != 0.5f;
        case 12:
            return v[kPhaserEnable] > 0.0f;
        case 13:
            // Switched on alone is not enough; one of the two sends must be open as well, or no
            // echo is heard.
            return v[kDelayEnable] == 1.0f && (v[kHpfDelayMix] > 0.0f || v[kBpfDelayMix] > 0.0f);
        default:
            return v[kEqEnable] > 0.0f;
    }
}

bool movesWithTempo (const Row& v)
{
    // A synced modulator matters only if one of its depths leaves neutral, the same condition as
    // in usesSection.
    const bool lfo = v[kLfo1SyncMode] == 1.0f && (v[kPitchLfo1Level] != 0.5f || v[kLpfCutoffLfoLevel] != 0.5f || v[kHpfCutoffLfoLevel] != 0.5f || v[kAmpLfoLevel] > 0.0f);
    const bool vibra = v[kVibraSyncMode] == 1.0f && v[kVibraTune] != 0.5f;
    const bool trill = v[kBleepTune] != 0.5f;
    const bool delay = v[kDelayEnable] == 1.0f && v[kDelaySyncMode] == 1.0f && (v[kHpfDelayMix] > 0.0f || v[kBpfDelayMix] > 0.0f);
    return lfo || vibra || trill || delay;
}

} // namespace PresetLab
