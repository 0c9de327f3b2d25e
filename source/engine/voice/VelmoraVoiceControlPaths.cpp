#include "engine/voice/VelmoraVoice.h"

#include <cmath>

// The control paths: everything that steers an audio unit (pitch, cutoffs, levels, spread,
// delay cutoffs) runs at one eighth of the rate of the unit it steers. Each link hands the
// consumer's rate upstream, so the order of the links below decides the rates the units end
// up with; it is the order in which the constructor builds the paths.

namespace Halvorn
{
namespace
{
/** Frequency of the note a new voice holds, in Hz. */
constexpr float kInitialNoteFrequency = 440.0f;

/** Glide time of the pitch bend, in milliseconds. */
constexpr float kBendGlideMs = 50.0f;

/** Octaves the bend amount's span of -1..1 covers: a bend of 0.5 is one octave. */
constexpr float kBendRangeOctaves = 4.0f;

/** Octaves a modulation depth's span of -1..1 covers: a depth of 0.05 is one octave. */
constexpr float kModulationRangeOctaves = 40.0f;

/** Lowest pitch the oscillator is given, in Hz. */
constexpr float kLowestPitch = 1.0f;

/** Highest pitch as a share of the output rate, just under half of it. */
constexpr float kHighestPitchShare = 0.49f;

/** Free-running rates of the modulators until the parameters set them, in Hz. */
constexpr float kInitialLfoRate = 1.0f;
constexpr float kInitialVibraRate = 10.0f;
constexpr float kInitialTrillRate = 10.0f;

/** Sustain time of the filter envelopes in milliseconds: long enough to be held for ever. */
constexpr float kSustainForeverMs = 10000000.0f;

/** Release time of a new filter envelope in milliseconds. */
constexpr float kInitialReleaseMs = 100.0f;

/** The modulator depth envelopes: restart, delay, fade-in, hold, fade-out. */
void addModulatorSlopes (SPKit::CubicEnv& envelope)
{
    envelope.addSlope (0.0f, 0.0f, 0.5f);
    envelope.addSlope (0.0f, 0.0f, 0.5f);
    envelope.addSlope (30.0f, 1.0f, 0.25f);
    envelope.addSlope (0.0f, 1.0f, 0.5f);
    envelope.addSlope (30.0f, 1.0f, 0.25f);
}

/** The filter envelopes: attack, hold, decay, sustain and release, all at level 1 at first. */
void addFilterEnvelopeSlopes (SPKit::Envelope& envelope)
{
    envelope.addSlope (0.0f, 1.0f);
    envelope.addSlope (0.0f, 1.0f);
    envelope.addSlope (0.0f, 1.0f);
    envelope.addSlope (kSustainForeverMs, 1.0f);
    envelope.addSlope (kInitialReleaseMs, 0.0f);
    envelope.setResetFactor (1.0f);
}
} // namespace

void VelmoraVoice::buildEnvelopePaths()
{
    lpfEnvelopeSource.setUnit (1.0f);
    lpfEnvelope.setInput (&lpfEnvelopeSource);
    addFilterEnvelopeSlopes (lpfEnvelope);
    lpfEnvelopeShape.setInput (&lpfEnvelope);
    lpfEnvelopeShape.setCoeffs (1.0f, 0.0f);

    hpfEnvelopeSource.setUnit (1.0f);
    hpfEnvelope.setInput (&hpfEnvelopeSource);
    addFilterEnvelopeSlopes (hpfEnvelope);
    hpfEnvelopeShape.setInput (&hpfEnvelope);
    hpfEnvelopeShape.setCoeffs (1.0f, 0.0f);

    // Attack, hold, decay, sustain and release; the curves stay for the voice's lifetime.
    for (auto* envelope : { &ampEnvelopeL, &ampEnvelopeR })
    {
        envelope->addSlope (0.0f, 1.0f, 0.25f);
        envelope->addSlope (0.0f, 1.0f, 0.5f);
        envelope->addSlope (0.0f, 1.0f, 0.75f);
        envelope->addSlope (kSustainForeverMs, 1.0f, 0.5f);
        envelope->addSlope (kInitialReleaseMs, 0.0f, 0.75f);

        // A sustain moved while it is held glides to its new level as a smoothed gain does.
        envelope->setLevelSmoothing (SPKit::kDefaultSmoothingTime);
    }
}

void VelmoraVoice::buildPitchPath()
{
    noteFrequency.setUnit (kInitialNoteFrequency);
    noteGlide.setInput (&noteFrequency);
    noteGlide.initialize (kInitialNoteFrequency);

    bendAmount.setUnit (0.0f);
    bendGlide.setInput (&bendAmount);
    bendGlide.setRate (kBendGlideMs);
    bendGlide.initialize (0.0f);
    bendOctave.setInput (&bendGlide);
    bendOctave.setRange (kBendRangeOctaves);

    lfoPitchDepth.setInput (&lfo);
    lfoPitchOctave.setInput (&lfoPitchDepth);
    lfoPitchOctave.setRange (kModulationRangeOctaves);
    vibraPitchDepth.setInput (&vibraEnvelope);
    vibraPitchOctave.setInput (&vibraPitchDepth);
    vibraPitchOctave.setRange (kModulationRangeOctaves);
    trillPitchOctave.setInput (&trillEnvelope);
    trillPitchOctave.setRange (kModulationRangeOctaves);

    pitchProduct.addInput (&tuneRatio);
    pitchProduct.addInput (&noteGlide);
    pitchProduct.addInput (&bendOctave);
    pitchProduct.addInput (&lfoPitchOctave);
    pitchProduct.addInput (&vibraPitchOctave);
    pitchProduct.addInput (&trillPitchOctave);

    // The pitch envelope multiplies the product: a jump to its start ratio, then a glide to 1.
    pitchEnvelope.setInput (&pitchProduct);
    pitchEnvelope.addSlope (0.0f, 1.0f, 0.5f);
    pitchEnvelope.addSlope (0.0f, 1.0f, 0.75f);
    pitchClip.setInput (&pitchEnvelope);
    pitchClip.setClip (kLowestPitch, kHighestPitchShare * (float) sampleRate);
    pitch.setInput (&pitchClip);
    oscillator.setFrequencyInput (&pitch);
}

void VelmoraVoice::buildModulators()
{
    lfoOscillator.setFrequency (kInitialLfoRate);
    lfoEnvelope.setInput (&lfoOscillator);
    addModulatorSlopes (lfoEnvelope);
    lfo.setInput (&lfoEnvelope);

    vibraOscillator.setFrequency (kInitialVibraRate);
    vibraEnvelope.setInput (&vibraOscillator);
    addModulatorSlopes (vibraEnvelope);

    // The square wave of +-1 becomes 0 or the trill interval through the shape's coefficients.
    trillOscillator.setFrequency (kInitialTrillRate);
    trillShape.setInput (&trillOscillator);
    trillShape.setCoeffs (0.5f, 0.5f);
    trillEnvelope.setInput (&trillShape);
    addModulatorSlopes (trillEnvelope);
}

void VelmoraVoice::buildCutoffPaths()
{
    lpfEnvelopeDepth.setInput (&lpfEnvelopeShape);
    lpfEnvelopeOctave.setInput (&lpfEnvelopeDepth);
    lpfEnvelopeOctave.setRange (kModulationRangeOctaves);
    lfoLpfDepth.setInput (&lfo);
    lfoLpfOctave.setInput (&lfoLpfDepth);
    lfoLpfOctave.setRange (kModulationRangeOctaves);
    lpfKeyFollow.setInput (&pitch);
    lpfCutoffProduct.addInput (&lpfKeyFollow);
    lpfCutoffProduct.addInput (&lpfEnvelopeOctave);
    lpfCutoffProduct.addInput (&lfoLpfOctave);
    lpfCutoff.setInput (&lpfCutoffProduct);
    lpfCutoffL.addInput (&lpfCutoff);
    lpfCutoffL.addInput (&spreadCutoffL);
    lpfCutoffR.addInput (&lpfCutoff);
    lpfCutoffR.addInput (&spreadCutoffR);

    hpfEnvelopeDepth.setInput (&hpfEnvelopeShape);
    hpfEnvelopeOctave.setInput (&hpfEnvelopeDepth);
    hpfEnvelopeOctave.setRange (kModulationRangeOctaves);
    lfoHpfDepth.setInput (&lfo);
    lfoHpfOctave.setInput (&lfoHpfDepth);
    lfoHpfOctave.setRange (kModulationRangeOctaves);
    hpfKeyFollow.setInput (&pitch);
    hpfCutoffProduct.addInput (&hpfKeyFollow);
    hpfCutoffProduct.addInput (&hpfEnvelopeOctave);
    hpfCutoffProduct.addInput (&lfoHpfOctave);
    hpfCutoff.setInput (&hpfCutoffProduct);

    // The LFO's amplitude modulation: (a * lfo + b)^4, a gain of 1 until the depth is set.
    lfoAmpDepth.setInput (&lfo);
    lfoAmpDepth.setCoeffs (0.0f, 1.0f);
    lfoAmpDecibel.setInput (&lfoAmpDepth);
    lfoAmp.setInput (&lfoAmpDecibel);

    // The level follows the pitch: 2 - ln (pitch) * 2 / ln (20000), 1 at 141.42 Hz, 0 at 20 kHz.
    keyLevelLog.setInput (&pitch);
    keyLevelMap.setInput (&keyLevelLog);
    keyLevelMap.setCoeffs (-2.0f / std::log (20000.0f), 2.0f);
    keyLevel.setInput (&keyLevelMap);
}

void VelmoraVoice::buildSpreadPaths()
{
    // Positive half-waves of the spread oscillator act on the left, negative ones on the right.
    spreadLfoOut.setInput (&spreadLfo);
    spreadClipL.setInput (&spreadLfoOut);
    spreadClipL.setClip (0.0f, 1.0f);
    spreadClipR.setInput (&spreadLfoOut);
    spreadClipR.setClip (-1.0f, 0.0f);
    spreadL.setInput (&spreadClipL);
    spreadR.setInput (&spreadClipR);

    spreadCutoffL.setInput (&spreadL);
    spreadCutoffL.setCoeffs (1.0f, 1.0f);
    spreadCutoffR.setInput (&spreadR);
    spreadCutoffR.setCoeffs (1.0f, 1.0f);
    spreadDelayDepthL.setInput (&spreadL);
    spreadDelayDepthR.setInput (&spreadR);
    spreadFilterDepthL.setInput (&spreadL);
    spreadFilterDepthR.setInput (&spreadR);
}

} // namespace Halvorn
