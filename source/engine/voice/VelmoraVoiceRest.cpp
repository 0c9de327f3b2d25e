#include "engine/voice/VelmoraVoice.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

// The rest: once no key is held, every envelope has ended and the output and the sum of the
// tails have stayed below -120 dBFS for longer than the longest delay, the voice writes exact
// zeros and runs none of its graph. Its free-running modulators move on exactly as the graph
// would move them, so the next note finds them where it would have found them. Any call that
// changes a unit wakes the voice first.

namespace Halvorn
{
namespace
{
/** Level below which the output and the tails count as silent: -120 dBFS. */
constexpr float kRestLevel = 1.0e-6f;

/** Seconds the silence must last at least, whatever the delay lengths: every glide and fade of
    the graph has arrived well within it. */
constexpr double kShortestQuietSeconds = 1.0;

/** Audio samples per step of the control-rate modulators. */
constexpr int kControlPeriod = SPKit::kControlRateFactor;

template <typename EnvelopeType>
bool hasEnded (const EnvelopeType& envelope)
{
    return envelope.getCurrentSlope() >= envelope.getNumSlopes();
}
} // namespace

void VelmoraVoice::renderGraph (float* left, float* right, int n)
{
    // The level is watched only once the note could no longer be heard: until then the voice
    // cannot rest, and a playing block pays nothing for the watch.
    const bool watch = mayRest && ! keyIsDown && hasEnded (ampEnvelopeL) && hasEnded (ampEnvelopeR);
    mixTapL.setWatching (watch);
    mixTapR.setWatching (watch);

    if (! watch)
        quietSamples = 0;

    // The oscillator and the stereo delays compute both channels at the first pull of a chunk,
    // so the left chain is always pulled first.
    for (int done = 0; done < n;)
    {
        const int chunk = std::min (n - done, SPKit::kMaxBlockSize);
        outputL.process (left + done, chunk);
        outputR.process (right + done, chunk);

        if (watch)
            noteLevel (left + done, right + done, chunk);

        done += chunk;
    }
}

void VelmoraVoice::noteLevel (const float* left, const float* right, int n)
{
    const float tails = std::max (mixTapL.takePeak(), mixTapR.takePeak());
    const float out = SPKit::LevelTap::peakOf (right, n, SPKit::LevelTap::peakOf (left, n));

    if (tails < kRestLevel && out < kRestLevel)
        quietSamples = std::min (quietSamples + n, std::numeric_limits<int>::max() - SPKit::kMaxBlockSize);
    else
        quietSamples = 0;
}

bool VelmoraVoice::canRest()
{
    if (! mayRest || keyIsDown)
        return false;

    // Whatever sits in a delay line has come out within one length of it.
    int window = (int) (sampleRate * kShortestQuietSeconds);

    for (auto* delay : { &hpfDelay, &bpfDelay })
        for (int channel = 0; channel < 2; ++channel)
            window = std::max (window, delay->getChannel (channel)->getDelayLength());

    if (quietSamples < window)
        return false;

    // An envelope still on its way would be found elsewhere by the next note.
    for (auto* envelope : { &ampEnvelopeL, &ampEnvelopeR, &pitchEnvelope, &lfoEnvelope, &vibraEnvelope, &trillEnvelope })
        if (! hasEnded (*envelope))
            return false;

    for (auto* envelope : { &lpfEnvelope, &hpfEnvelope, &velocityEnvelopeL, &velocityEnvelopeR })
        if (! hasEnded (*envelope))
            return false;

    // The band-pass delay's loop envelope runs only while the delays are switched on.
    if (parameterValues[kDelayEnable] == 1.0f)
        for (auto* envelope : { &bpfDelayEnvelopeL, &bpfDelayEnvelopeR })
            if (! hasEnded (*envelope))
                return false;

    return true;
}

void VelmoraVoice::rest (float* left, float* right, int n)
{
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);

    // In the chunks the graph would run, cut to whole control periods (the rest is carried to
    // the next block): the phaser's sweep covers the same distance as in the graph, though not
    // always in the same steps.
    for (int done = 0; done < n;)
    {
        const int chunk = std::min (n - done, SPKit::kMaxBlockSize);
        const int due = restOwed + chunk;
        const int samples = due - due % kControlPeriod;
        restOwed = due % kControlPeriod;
        done += chunk;

        if (samples == 0)
            continue;

        // The control-rate modulators take one step per control period, the oscillator's vibrato
        // one per sample, the phasers one per block they run.
        float steps[SPKit::kMaxBlockSize / kControlPeriod];
        const int controlSteps = samples / kControlPeriod;

        SPKit::Processor* const modulators[] = { &lfoOscillator, &vibraOscillator, &trillOscillator, &spreadLfo, &tempoLfo };

        for (auto* modulator : modulators)
            modulator->process (steps, controlSteps);

        oscillator.advanceModulators (samples);

        if (phaserBypassL.needsChain() || phaserBypassR.needsChain())
        {
            phaserL.advanceSweep (samples);
            phaserR.advanceSweep (samples);
        }
    }
}

void VelmoraVoice::wake()
{
    if (! resting)
        return;

    resting = false;
    quietSamples = 0;

    // The part of a control period the rest left over runs through the graph, silent as it is,
    // so every control ramp takes its next value at the sample it would have taken it.
    if (restOwed > 0)
    {
        float left[kControlPeriod], right[kControlPeriod];
        renderGraph (left, right, restOwed);
        restOwed = 0;
        quietSamples = 0;
    }
}

} // namespace Halvorn
