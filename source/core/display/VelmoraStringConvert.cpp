/*
 * Turns one parameter's normalised value into its display text, with the parameter index choosing
 * the formula, the unit and the number of decimals. convert sorts out non-finite values, then
 * format picks a case and writes into a local buffer through the DisplayText writers. Times that
 * can follow the tempo first read their sync switch through the parameter source, and delay times
 * read the sample rate the same way. The object holds no text or cached setting, so a text
 * reflects the switches and rate at the moment of the call.
 */
#include "core/display/VelmoraStringConvert.h"

#include "core/display/DisplayText.h"
#include "core/display/EqTypes.h"
#include "engine/parameters/NoteDurations.h"
#include "engine/parameters/ParameterLaws.h"
#include "engine/parameters/VelmoraParameterIndex.h"

#include <cmath>
#include <cstdio>

// Every number is formed in single precision in the order the voice uses, so that a
// text shows what is heard.

namespace Halvorn
{
using namespace DisplayText;

namespace
{
constexpr float switchOn = 1.0f;            // switches count only at exactly 1
constexpr float centreValue = 0.5f;         // the centre of a bipolar control
constexpr float octavesAcrossRange = 20.0f; // pitch offsets span 20 octaves
constexpr float semitonesPerOctave = 12.0f;
constexpr float centsPerSemitone = 100.0f;
constexpr float bendRangeSemitones = 24.0f;
constexpr float percentPerHalfRange = 200.0f; // -100% .. +100% across a bipolar control
constexpr float wideTuneLimit = 99.99f;       // from here a tune offset drops its decimals
constexpr float velocityRangeDecibels = 60.0f;
constexpr float eqGainRangeDecibels = 100.0f; // -50 dB .. +50 dB
constexpr float percentPerUnit = 100.0f;
constexpr float envelopeTimeRangeMs = 10000.0f; // envelope and porta times: 10 s at the top
constexpr float envelopeBeatsRange = 8.0f;      // synced times: 0 .. 8 beats
constexpr float maxDelayLengthMs = 4000.0f;
constexpr float millisecondsPerSecond = 1000.0f;
constexpr float hertzPerKilohertz = 1000.0f;
constexpr float phaserKilohertzFrom = 1000.0f;
constexpr float delayCutoffHalfScale = 0.5f; // the delay cutoffs use half the pitch scale
} // namespace

// The source pointer is kept without taking ownership, so the source must outlive this object. It
// may be null: switches then read as off and delay times show "0".
VelmoraStringConvert::VelmoraStringConvert (int parameterIndex, const Parameters* source) noexcept
    : index (parameterIndex)
    , parameters (source)
{
}

// Non-finite values are handled here, so format can assume a finite value. A finite but huge value
// can still overflow inside a formula, which is why the number writers check their own argument
// again. The returned string holds its own copy of the characters, so the local buffer can go out
// of scope.
juce::String VelmoraStringConvert::convert (float value) const
{
    char buffer[textBufferSize];

    if (std::isfinite (value))
        format (buffer, sizeof (buffer), value);
    else
        writeNonFinite (buffer, sizeof (buffer), value);

    return juce::String (buffer);
}

// Keeps about two significant digits by changing decimals and unit with the size of hz: 0.25 gives
// "0.25Hz", 1234 gives "1.2kHz" and 12600 gives "13kHz". The bands are tested from the lowest up,
// so each test relies on the ones before it having failed. Where no decimals are shown, a half is
// added and the fraction cut, so ties go upwards instead of following printf's own rounding.
void VelmoraStringConvert::frequencyToString (char* buffer, size_t bufferSize, float hz) noexcept
{
    if (hz < 1.0f)
        writeNumber (buffer, bufferSize, "%.2fHz", hz);
    else if (hz < 10.0f)
        writeNumber (buffer, bufferSize, "%.1fHz", hz);
    else if (hz < 1000.0f)
        writeNumber (buffer, bufferSize, "%.0fHz", truncated (hz + 0.5f));
    else if (hz < 10000.0f)
        writeNumber (buffer, bufferSize, "%.1fkHz", hz / hertzPerKilohertz);
    else
        writeNumber (buffer, bufferSize, "%.0fkHz", truncated (hz / hertzPerKilohertz + 0.5f));
}

// A synced time is linear in beats, so 0.5 gives "4.00bt". A free time follows a cube, which
// leaves more control travel for short times: 0.5 gives 10000 * 0.125 = 1250 ms, and 0.1 gives
// about 10 ms.
void VelmoraStringConvert::paramToSyncEnvTimeString (float value, bool synced, char* buffer, size_t bufferSize) noexcept
{
    if (synced)
        writeNumber (buffer, bufferSize, "%.2fbt", value * envelopeBeatsRange);
    else
        writeTime (buffer, bufferSize, envelopeTimeRangeMs * std::pow (value, 3.0f));
}

// The lookup needs no range check of its own because eqTypeIndex returns 0..6 for any float, NaN
// included. The returned pointer refers to a static table and must not be freed.
const char* VelmoraStringConvert::eqTypeToString (float value) noexcept
{
    return eq_types[eqTypeIndex (value)];
}

// Compares with exactly 1, the same test format uses for the switches' own "On" text, so a switch
// and the times that depend on it cannot disagree.
bool VelmoraStringConvert::isSwitchOn (int syncSwitch) const
{
    return parameters != nullptr && parameters->getParameter (syncSwitch) == switchOn;
}

void VelmoraStringConvert::formatEnvelopeTime (char* buffer, size_t bufferSize, float value, int syncSwitch) const
{
    paramToSyncEnvTimeString (value, isSwitchOn (syncSwitch), buffer, bufferSize);
}

void VelmoraStringConvert::formatDelayTime (char* buffer, size_t bufferSize, float value) const
{
    // The length is worked out in samples and back, as the delay line sees it; the rate
    // is read twice and cancels, except that no rate at all gives no time.
    const float rate = parameters != nullptr ? parameters->getSampleRate() : 0.0f;
    // At 48000 Hz a value of 0.5 gives 96000 samples, which turn back into 2000 ms below.
    const float samples = (value * maxDelayLengthMs * rate) / millisecondsPerSecond;
    const float sameRate = parameters != nullptr ? parameters->getSampleRate() : 0.0f;

    // Must come before the division: with a rate of zero, samples is zero too, and 0 / 0 would
    // show as "NaN". A null source also ends here.
    if (sameRate == 0.0f)
    {
        writeText (buffer, bufferSize, "0");
        return;
    }

    writeTime (buffer, bufferSize, samples * millisecondsPerSecond / sameRate);
}

// Shows octaves when the nearest semitone is a multiple of 12, and semitones otherwise. A value of
// 0.55 lies one octave up and gives "+1oct", while 0.525 lies six semitones up and gives "+6st".
void VelmoraStringConvert::formatOctave (char* buffer, size_t bufferSize, float value) const noexcept
{
    const float octaves = (value - centreValue) * octavesAcrossRange;
    const float semitones = semitonesPerOctave * octaves;

    // Worked in floats rather than ints so that no value can overflow the conversion;
    // for every value an int holds the result is the same.
    const float nearestSemitone = std::floor (semitones + 0.5f);
    const bool wholeOctave = std::fmod (std::abs (nearestSemitone), semitonesPerOctave) == 0.0f;

    if (! wholeOctave)
        writeNumber (buffer, bufferSize, "%+.0fst", semitones);
    else if (std::abs (octaves) < 1.0f)
        writeText (buffer, bufferSize, "0oct");
    else
        writeNumber (buffer, bufferSize, "%+.0foct", truncated (std::floor (octaves + 0.5f)));
}

// Shows cents inside the linear zone around the centre, where the depth is small, and semitones
// with two decimals outside it. The zone limit is the one convertVibrato uses to leave values
// unsnapped, so both should keep using the shared constant.
void VelmoraStringConvert::formatVibrato (char* buffer, size_t bufferSize, float value) const noexcept
{
    // Exact equality is enough here because convertVibrato returns exactly the centre for a coarse
    // drag that ends close to it.
    if (value == centreValue)
    {
        writeText (buffer, bufferSize, "Off");
        return;
    }

    const float offset = value - centreValue;
    const float semitones = vibratoDepth (value) * octavesAcrossRange * semitonesPerOctave;

    if (std::abs (offset) < vibratoLinearZone)
        writeNumber (buffer, bufferSize, "%+.0fct", semitones * centsPerSemitone);
    else
        writeNumber (buffer, bufferSize, "%+.2fst", semitones);
}

// Expects a finite value and a buffer with room for a terminated text; each case writes exactly
// one text. The unit suffixes are also read back by the table in ValueForText.cpp, so a new suffix
// needs an entry there before typed text with it can be understood as a number.
void VelmoraStringConvert::format (char* buffer, size_t bufferSize, float value) const
{
    const float centreOffset = value - centreValue;
    // The signed offset of a bipolar pitch control, running from -120 semitones at 0 to +120 at 1.
    // A value of 0.6 gives about 24.
    const float tuneSemitones = centreOffset * octavesAcrossRange * semitonesPerOctave;

    switch (index)
    {
        case kOscRetrigMode:
        case kLfo1SyncMode:
        case kLfo1RetrigMode:
        case kVibraSyncMode:
        case kVibraRetrigMode:
        case kBleepSyncMode:
        case kBleepRetrigMode:
        case kAmpEnvSyncMode:
        case kLpfEnvSyncMode:
        case kHpfEnvSyncMode:
        case kDelaySyncMode:
            return writeText (buffer, bufferSize, value == switchOn ? "On" : "Off");

        case kOscMod:
        case kOscMultiLevel:
        case kOscMultiSpread:
        case kOscMass:
        case kOscMassRate:
        case kOscMassSpread:
        case kLpfResonance:
        case kLpfCutoffSpread:
        case kHpfResonance:
        case kSpread:
        case kAmpLfoLevel:
        case kAmpEnvSustain:
        case kDrive:
        case kLpfEnvSustain:
        case kHpfEnvSustain:
        case kPhaserDepth:
        case kPhaserFeedback:
        case kHpfDelayMix:
        case kHpfDelayFeedback:
        case kBpfDelayMix:
        case kBpfDelayFeedback:
        case kEq1Q:
        case kEq2Q:
            return writePercent (buffer, bufferSize, value);

        case kOscLowCut:
            // The value itself serves as the linear gain here, unlike the levels further down,
            // which pass through levelLaw first.
            return writeLevel (buffer, bufferSize, value, value);

        case kOscWave:
        {
            // The second number is taken as 100 minus the rounded first one, so the pair adds up
            // to 100: 0.3 gives "70/30". Rounding each side by itself could break that sum.
            const double first = truncated ((1.0f - value) * percentPerUnit + 0.5f);
            // snprintf is called directly because writeNumber takes a single number, so the check
            // for an overflowed result has to be made here.
            if (! std::isfinite (first))
                return writeNonFinite (buffer, bufferSize, first);
            std::snprintf (buffer, bufferSize, "%.0f/%.0f", first, (double) percentPerUnit - first);
            return;
        }

        case kOscTrim:
        case kAmp:
        case kMasterLevel:
            // The control value goes along with the gain because writeLevel decides on "-Inf dB"
            // from the value being exactly 0, not from the gain.
            return writeLevel (buffer, bufferSize, value, levelLaw (value));

        case kPitchPorta:
        case kPitchEnvTime:
            return writeTime (buffer, bufferSize, envelopeTimeRangeMs * std::pow (value, 3.0f));

        case kPitchOctave:
            return formatOctave (buffer, bufferSize, value);

        case kPitchBendRange:
            return writeNumber (buffer, bufferSize, "%.0fst", value * bendRangeSemitones);

        case kPitchEnvLevel:
            if (value == centreValue)
                return writeText (buffer, bufferSize, "Off");
            // Half the control travel covers 100%, so 0.75 gives "50%". The fraction is cut rather
            // than rounded, and an offset just below the centre shows "0%" without a minus sign.
            return writeNumber (buffer, bufferSize, "%.0f%%", truncated (centreOffset * percentPerHalfRange));

        case kPitchLfo1Level:
        case kBleepTune:
            if (value == centreValue)
                return writeText (buffer, bufferSize, "Off");
            // Two decimals are kept only below 99.99 semitones, so 0.6 reads "+24.00st" but 0.95
            // reads "+108st", which keeps the text short.
            return writeNumber (buffer, bufferSize, std::abs (tuneSemitones) < wideTuneLimit ? "%+.2fst" : "%+.0fst", tuneSemitones);

        case kLpfCutoffPitchLevel:
        case kHpfCutoffPitchLevel:
            if (centreOffset == 0.0f)
                return writeText (buffer, bufferSize, "0");
            return writeNumber (buffer, bufferSize, "%+.0fst", tuneSemitones);

        case kLpfCutoffEnvLevel:
        case kLpfCutoffLfoLevel:
        case kHpfCutoffEnvLevel:
        case kHpfCutoffLfoLevel:
            if (value == centreValue)
                return writeText (buffer, bufferSize, "Off");
            // Only the amount is shown, not its direction: 0.25 and 0.75 both read "60st".
            return writeNumber (buffer, bufferSize, "%.0fst", std::abs (centreOffset) * octavesAcrossRange * semitonesPerOctave);

        case kSpreadLfoRate:
        case kLfo1Rate:
        case kVibraRate:
        case kBleepRate:
            return frequencyToString (buffer, bufferSize, rateLaw (value));

        // A modulator's hold at the top of its range never fades out.
        case kLfo1EnvHold:
        case kLfo1SyncEnvHold:
            // Tested before the time is formatted, since the top of the range would otherwise read
            // as 8 beats or 10 seconds.
            if (value == 1.0f)
                return writeText (buffer, bufferSize, "Inf");
            return formatEnvelopeTime (buffer, bufferSize, value, kLfo1SyncMode);

        case kVibraEnvHold:
        case kVibraSyncEnvHold:
            if (value == 1.0f)
                return writeText (buffer, bufferSize, "Inf");
            return formatEnvelopeTime (buffer, bufferSize, value, kVibraSyncMode);

        case kBleepEnvHold:
        case kBleepSyncEnvHold:
            if (value == 1.0f)
                return writeText (buffer, bufferSize, "Inf");
            return formatEnvelopeTime (buffer, bufferSize, value, kBleepSyncMode);

        case kLfo1DelayTime:
        case kLfo1EnvTime:
        case kLfo1SyncDelayTime:
        case kLfo1SyncEnvTime:
            // Free and synced parameters share this call, so the unit follows the current state of
            // the switch and not which of the two indexes is being shown. Each modulator and
            // envelope must name its own switch here.
            return formatEnvelopeTime (buffer, bufferSize, value, kLfo1SyncMode);

        case kVibraDelayTime:
        case kVibraEnvTime:
        case kVibraSyncDelayTime:
        case kVibraSyncEnvTime:
            return formatEnvelopeTime (buffer, bufferSize, value, kVibraSyncMode);

        case kBleepDelayTime:
        case kBleepEnvTime:
        case kBleepSyncDelayTime:
        case kBleepSyncEnvTime:
            return formatEnvelopeTime (buffer, bufferSize, value, kBleepSyncMode);

        case kLfo1SyncRate:
        case kVibraSyncRate:
        case kBleepSyncRate:
        case kDelaySyncLengthL:
        case kDelaySyncLengthR:
            return writeText (buffer, bufferSize, noteDurationNames[noteDurationIndex (value)]);

        case kVibraTune:
            return formatVibrato (buffer, bufferSize, value);

        case kAmpVeloSens:
            return writeNumber (buffer, bufferSize, "%.0fdB", value * velocityRangeDecibels);

        case kAmpEnvAttack:
        case kAmpEnvHold:
        case kAmpEnvDecay:
        case kAmpEnvRelease:
        case kAmpEnvSyncAttack:
        case kAmpEnvSyncHold:
        case kAmpEnvSyncDecay:
        case kAmpEnvSyncRelease:
            return formatEnvelopeTime (buffer, bufferSize, value, kAmpEnvSyncMode);

        case kLpfEnvAttack:
        case kLpfEnvHold:
        case kLpfEnvDecay:
        case kLpfEnvRelease:
        case kLpfEnvSyncAttack:
        case kLpfEnvSyncHold:
        case kLpfEnvSyncDecay:
        case kLpfEnvSyncRelease:
            return formatEnvelopeTime (buffer, bufferSize, value, kLpfEnvSyncMode);

        case kHpfEnvAttack:
        case kHpfEnvHold:
        case kHpfEnvDecay:
        case kHpfEnvRelease:
        case kHpfEnvSyncAttack:
        case kHpfEnvSyncHold:
        case kHpfEnvSyncDecay:
        case kHpfEnvSyncRelease:
            return formatEnvelopeTime (buffer, bufferSize, value, kHpfEnvSyncMode);

        case kPhaserRate:
            // No law is applied: the value is taken directly as hertz, so 0.25 reads "0.25Hz" and
            // the top reads "1.0Hz".
            return frequencyToString (buffer, bufferSize, value);

        case kPhaserRangeMin:
        case kPhaserRangeMax:
        {
            const float hz = frequencyLaw (value);
            // Coarser than frequencyToString on purpose of format alone: from 1000 Hz up there are
            // no decimals, so 3200 Hz reads "3kHz" here but "3.2kHz" for an equaliser.
            if (hz < phaserKilohertzFrom)
                return writeNumber (buffer, bufferSize, "%.0fHz", truncated (hz + 0.5f));
            return writeNumber (buffer, bufferSize, "%.0fkHz", hz / hertzPerKilohertz);
        }

        case kDelayLengthL:
        case kDelayLengthR:
            return formatDelayTime (buffer, bufferSize, value);

        case kHpfDelayCutoff:
        case kBpfDelayCutoff:
            // Handled first because the signed format below would print zero as "+0st". Halfway up
            // the control, 0.5 * 0.5 * 20 * 12 gives "+60st".
            if (value == 0.0f)
                return writeText (buffer, bufferSize, "0");
            // The cutoff sits on the upper half of a bipolar pitch scale: 0 .. +120 semitones.
            return writeNumber (buffer, bufferSize, "%+.0fst", ((value * delayCutoffHalfScale + centreValue) - centreValue) * octavesAcrossRange * semitonesPerOctave);

        case kEq1Type:
        case kEq2Type:
            return writeText (buffer, bufferSize, eqTypeToString (value));

        case kEq1Frq:
        case kEq2Frq:
            return frequencyToString (buffer, bufferSize, frequencyLaw (value));

        case kEq1Gain:
        case kEq2Gain:
            // The centre is 0 dB and each hundredth of travel is 1 dB, so 0.62 reads "12dB". Cuts
            // carry a minus sign, and boosts have no plus sign.
            return writeNumber (buffer, bufferSize, "%.0fdB", centreOffset * eqGainRangeDecibels);

        default:
            // The oscillator phase, the phaser, delay and equaliser enables, and any
            // index outside the table.
            return writeNumber (buffer, bufferSize, "%.3f", value);
    }
}

} // namespace Halvorn
