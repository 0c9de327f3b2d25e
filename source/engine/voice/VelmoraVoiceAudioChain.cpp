#include "engine/voice/VelmoraVoice.h"

#include <cmath>

// The two audio chains, one per output channel, from the shared oscillator to the output units,
// with the delay section and its cutoff paths. Both channels are built alike; they differ only in
// their low-pass cutoffs and the spread stages.

namespace Halvorn
{
namespace
{
/** Level of the oscillator into the filters until the trim parameter sets it. */
constexpr float kInitialOscillatorGain = 0.6f;

/** Corner of the drive's band-limiting pre-filter, as a share of the output rate. */
constexpr float kDrivePreFilterShare = 0.4f;

/** Corner of the DC blocker after the drive, in Hz. */
constexpr float kDcBlockHz = 10.0f;

/** Time of the velocity gain's first ramp, in milliseconds. */
constexpr float kVelocityRampMs = 10.0f;

/** Shelf corner of the spread filters, in Hz: the frequency law at 0.63. */
const float kSpreadShelfHz = 8.17742f * std::exp (5.2546959f);

/** Resonance of the band-pass filter in the band-pass delay's loop. */
constexpr float kBandPassLoopResonance = 0.75f;

/** The limiter in the band-pass delay's loop: attack and release in ms, limit as amplitude. */
constexpr float kLoopLimiterAttackMs = 10.0f;
constexpr float kLoopLimiterReleaseMs = 50.0f;
constexpr float kLoopLimiterLimit = 0.5f;

/** Time constant of the master level's smoothing, in seconds. */
constexpr float kMasterSmoothingSeconds = 0.05f;

/** The tempo-driven sweep of the band-pass delay runs at this rate until the tempo is known. */
constexpr float kInitialTempoLfoRate = 0.5f;

struct Channel
{
    SPKit::SmoothGain& oscGain;
    SPKit::ResonantLowPass& lowPass;
    SPKit::Mul& lpfCutoff;
    SPKit::ChamberlinHighPass& highPass;
    SPKit::ModGain& lfoAmpGain;
    SPKit::CubicEnv& ampEnvelope;
    SPKit::SmoothGain& driveGain;
    SPKit::StereoDrive::Channel& drive;
    SPKit::BiQuad& drivePreFilter;
    SPKit::SmoothGain& drivePostGain;
    SPKit::ModGain& keyLevelGain;
    SPKit::BiQuad& dcBlock;
    SPKit::Envelope& velocityEnvelope;
    SPKit::SmoothBypass& phaserBypass;
    SPKit::Phaser& phaser;
    SPKit::Mux& effectsIn;
};

void buildChannel (const Channel& c, SPKit::MultiOscillator& oscillator, SPKit::Mux& hpfCutoff,
                   SPKit::Mux& lfoAmp, SPKit::Mux& keyLevel, float rate)
{
    c.oscGain.setInput (&oscillator);
    c.oscGain.setGain (kInitialOscillatorGain);
    c.lowPass.setInput (&c.oscGain);
    c.lowPass.setControlInput (&c.lpfCutoff);
    c.highPass.setInput (&c.lowPass);
    c.highPass.setCutOffInput (&hpfCutoff);
    c.lfoAmpGain.setInput (&c.highPass);
    c.lfoAmpGain.setControlInput (&lfoAmp);
    c.ampEnvelope.setInput (&c.lfoAmpGain);

    c.driveGain.setInput (&c.ampEnvelope);
    c.driveGain.setGain (1.0f);
    c.drive.setInput (&c.driveGain);
    c.drivePreFilter.setType (SPKit::BiQuad::lowPass);
    c.drivePreFilter.setFrequency (kDrivePreFilterShare * rate);
    c.drivePostGain.setInput (&c.drive);
    c.drivePostGain.setGain (1.0f);

    c.keyLevelGain.setInput (&c.drivePostGain);
    c.keyLevelGain.setControlInput (&keyLevel);
    c.dcBlock.setInput (&c.keyLevelGain);
    c.dcBlock.setType (SPKit::BiQuad::highPass);
    c.dcBlock.setFrequency (kDcBlockHz);
    c.velocityEnvelope.setInput (&c.dcBlock);
    c.velocityEnvelope.addSlope (kVelocityRampMs, 1.0f);

    c.phaserBypass.setInput (&c.velocityEnvelope);
    c.phaserBypass.setBypassChain (&c.phaser, &c.phaser);
    c.phaserBypass.setBypassLevel (0.0f);
    c.effectsIn.setInput (&c.phaserBypass);
}
} // namespace

void VelmoraVoice::buildAudioChains()
{
    const float rate = (float) sampleRate;

    // The drive computes both channels on the left channel's pull.
    buildChannel ({ oscGainL, lowPassL, lpfCutoffL, highPassL, lfoAmpGainL, ampEnvelopeL, driveGainL, drive.getChannel (0),
                    drive.getPreFilter (0), drivePostGainL, keyLevelGainL, dcBlockL, velocityEnvelopeL, phaserBypassL,
                    phaserL, effectsInL },
                  oscillator, hpfCutoff, lfoAmp, keyLevel, rate);
    buildChannel ({ oscGainR, lowPassR, lpfCutoffR, highPassR, lfoAmpGainR, ampEnvelopeR, driveGainR, drive.getChannel (1),
                    drive.getPreFilter (1), drivePostGainR, keyLevelGainR, dcBlockR, velocityEnvelopeR, phaserBypassR,
                    phaserR, effectsInR },
                  oscillator, hpfCutoff, lfoAmp, keyLevel, rate);

    // The spread branch: the direct sound, delayed and shelved by the spread signals.
    spreadDelayL.setInput (&effectsInL);
    spreadDelayL.setControlInput (&spreadDelayDepthL);
    spreadDelayR.setInput (&effectsInR);
    spreadDelayR.setControlInput (&spreadDelayDepthR);

    spreadFilterL.setInput (&spreadDelayL);
    spreadFilterL.setControlInput (&spreadFilterDepthL);
    spreadFilterR.setInput (&spreadDelayR);
    spreadFilterR.setControlInput (&spreadFilterDepthR);

    for (auto* filter : { &spreadFilterL, &spreadFilterR })
    {
        filter->setFrequency (kSpreadShelfHz);
        filter->setType (SPKit::BiQuad::highShelf);
    }

    // The recursive filters of the two chains run side by side, each pulled once per block.
    lowPassL.pairWith (lowPassR);
    highPassL.pairWith (highPassR);
    dcBlockL.pairWith (dcBlockR);
    spreadFilterL.pairWith (spreadFilterR);
    phaserBypassL.pairWith (phaserBypassR);
    phaserL.pairWith (phaserR);

    // The high-pass pair runs the low-pass pair in its own loop: their recursions overlap.
    highPassL.runWithLowPassInputs (lowPassL);
}

void VelmoraVoice::buildDelaySection()
{
    // High-pass delay: the sends are filtered at pitch times tune, the loop is a plain gain of 1.
    hpfDelaySendL.setInput (&effectsInL);
    hpfDelaySendR.setInput (&effectsInR);
    hpfDelayFilterL.setInput (&hpfDelaySendL);
    hpfDelayFilterR.setInput (&hpfDelaySendR);
    hpfDelayTune.setInput (&pitch);
    hpfDelayCutoff.setInput (&hpfDelayTune);
    hpfDelayFilterL.setCutOffInput (&hpfDelayCutoff);
    hpfDelayFilterR.setCutOffInput (&hpfDelayCutoff);
    hpfDelay.getChannel (0)->setInput (&hpfDelayFilterL);
    hpfDelay.getChannel (1)->setInput (&hpfDelayFilterR);
    hpfDelay.getChannel (0)->setFeedbackLoop (&hpfDelayLoopL, &hpfDelayLoopL);
    hpfDelay.getChannel (1)->setFeedbackLoop (&hpfDelayLoopR, &hpfDelayLoopR);
    hpfDelayLoopL.setGain (1.0f);
    hpfDelayLoopR.setGain (1.0f);
    hpfDelayMuteL.setInput (hpfDelay.getChannel (0));
    hpfDelayMuteR.setInput (hpfDelay.getChannel (1));
    hpfDelayMuteL.setMuteInput (&effectsInL);
    hpfDelayMuteR.setMuteInput (&effectsInR);
    hpfDelayMuteL.setControlled (&hpfDelayFilterL);
    hpfDelayMuteR.setControlled (&hpfDelayFilterR);

    // Band-pass delay: its repeats are band-passed around pitch times tune, swept one octave
    // either way in time with the host tempo, limited, and faded by the loop envelope.
    bpfDelaySendL.setInput (&effectsInL);
    bpfDelaySendR.setInput (&effectsInR);
    bpfDelay.getChannel (0)->setInput (&bpfDelaySendL);
    bpfDelay.getChannel (1)->setInput (&bpfDelaySendR);

    tempoLfo.setFrequency (kInitialTempoLfoRate);
    tempoLfoDepth.setInput (&tempoLfo);
    tempoLfoDepth.setGain (1.0f);
    tempoLfoOctave.setInput (&tempoLfoDepth);
    bpfDelayCutoffProduct.addInput (&pitch);
    bpfDelayCutoffProduct.addInput (&bpfDelayTune);
    bpfDelayCutoffProduct.addInput (&tempoLfoOctave);
    bpfDelayCutoff.setInput (&bpfDelayCutoffProduct);

    const struct
    {
        SPKit::FeedbackDelay* delay;
        SPKit::ChamberlinBandPass& filter;
        SPKit::Limiter& limiter;
        SPKit::CubicEnv& envelope;
        SPKit::Mute& mute;
        SPKit::Mux& effectsIn;
    } loops[] = { { bpfDelay.getChannel (0), bpfDelayFilterL, bpfDelayLimiterL, bpfDelayEnvelopeL, bpfDelayMuteL, effectsInL },
                  { bpfDelay.getChannel (1), bpfDelayFilterR, bpfDelayLimiterR, bpfDelayEnvelopeR, bpfDelayMuteR, effectsInR } };

    for (const auto& loop : loops)
    {
        loop.filter.setCutOffInput (&bpfDelayCutoff);
        loop.filter.setResonance (kBandPassLoopResonance);
        loop.limiter.setInput (&loop.filter);
        loop.limiter.setAttack (kLoopLimiterAttackMs);
        loop.limiter.setRelease (kLoopLimiterReleaseMs);
        loop.limiter.setLimit (kLoopLimiterLimit);
        loop.envelope.setInput (&loop.limiter);
        loop.envelope.addSlope (100.0f, 1.0f, 0.25f);  // rises in 100 ms after each note start
        loop.envelope.addSlope (50000.0f, 0.0f, 0.4f); // and dies away over 50 s
        loop.delay->setFeedbackLoop (&loop.filter, &loop.envelope);
        loop.mute.setInput (loop.delay);
        loop.mute.setMuteInput (&loop.effectsIn);
        loop.mute.setControlled (&loop.filter);
    }

    // The delays pull both channels' filters in one go: the inputs in turn, then the loops.
    hpfDelayFilterL.pairWith (hpfDelayFilterR);
    bpfDelayFilterL.pairWith (bpfDelayFilterR);
    bpfDelayLimiterL.pairWith (bpfDelayLimiterR);
}

void VelmoraVoice::buildOutputStages()
{
    for (auto* mix : { &mixL, &mixR })
    {
        const bool left = mix == &mixL;
        mix->addInput (left ? &spreadFilterL : &spreadFilterR);
        mix->addInput (left ? &hpfDelayMuteL : &hpfDelayMuteR);
        mix->addInput (left ? &bpfDelayMuteL : &bpfDelayMuteR);
    }

    mixTapL.setInput (&mixL);
    mixTapR.setInput (&mixR);
    eqBypassL.setInput (&mixTapL);
    eqBypassR.setInput (&mixTapR);
    eq2L.setInput (&eq1L);
    eq2R.setInput (&eq1R);
    eqBypassL.setBypassChain (&eq1L, &eq2L);
    eqBypassR.setBypassChain (&eq1R, &eq2R);
    eqBypassL.setBypassLevel (0.0f);
    eqBypassR.setBypassLevel (0.0f);

    // Both bands of both channels run side by side; the bypasses hand both dry blocks in first.
    eqBypassL.pairWith (eqBypassR);
    eq1L.pairWith (eq1R);
    eq2L.pairWith (eq2R);

    // An automated band frequency glides as a smoothed gain does, rather than in steps.
    for (auto* band : { &eq1L, &eq1R, &eq2L, &eq2R })
        band->setFrequencySmoothing (SPKit::kDefaultSmoothingTime);

    masterGainL.setInput (&eqBypassL);
    masterGainR.setInput (&eqBypassR);
    masterGainL.setTime (kMasterSmoothingSeconds);
    masterGainR.setTime (kMasterSmoothingSeconds);
    outputL.setInput (&masterGainL);
    outputR.setInput (&masterGainR);
    outputL.setGain (1.0f);
    outputR.setGain (1.0f);
    outputL.reset();
    outputR.reset();
}

} // namespace Halvorn
