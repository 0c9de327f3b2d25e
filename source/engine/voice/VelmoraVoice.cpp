#include "engine/voice/VelmoraVoice.h"

#include "engine/synthesizer/VelmoraSound.h"

#include "dsp/oscillators/WavetableManager.h"

#include <algorithm>

namespace Halvorn
{
namespace
{
/** Rate the voice runs at until prepared, in Hz. */
constexpr float kConstructionRate = 44100.0f;

/** Highest pitch as a share of the output rate, just under half of it. */
constexpr float kHighestPitchShare = 0.49f;

/** Corner of the drive's band-limiting pre-filter, as a share of the output rate. */
constexpr float kDrivePreFilterShare = 0.4f;
} // namespace

VelmoraVoice::VelmoraVoice()
{
    std::fill (std::begin (parameterValues), std::end (parameterValues), 0.0f);

    buildEnvelopePaths();
    buildPitchPath();
    buildModulators();
    buildCutoffPaths();
    buildAudioChains();
    buildSpreadPaths();
    buildDelaySection();
    buildOutputStages();

    // The delay lines are sized here once; a later rate change through prepare may enlarge them,
    // and nothing on the audio thread ever allocates one. They are brought into memory only by
    // prepare, at the host's rate, so lines replaced there for a higher rate are never touched.
    hpfDelay.reserve (kConstructionRate);
    bpfDelay.reserve (kConstructionRate);

    oscillator.setWavetable (wavetableManager.getWavetable());
}

VelmoraVoice::~VelmoraVoice() = default;

void VelmoraVoice::prepare (double newSampleRate)
{
    wake();
    sampleRate = newSampleRate;
    const float rate = (float) newSampleRate;

    hpfDelay.prepare (rate);
    bpfDelay.prepare (rate);
    applySampleRate (rate);

    // Settings computed from the output rate: the spread's delay depth in samples, and the delay
    // lengths with their feedback balance (the sync switch re-applies the active lengths).
    parameterChanged (kSpread, parameterValues[kSpread]);
    parameterChanged (kDelaySyncMode, parameterValues[kDelaySyncMode]);
}

void VelmoraVoice::applySampleRate (float rate)
{
    // The output units pass the rate upstream through every unit linked before them, the
    // delays' feedback loops and the control paths at one eighth of it included.
    outputL.setSamplingRate (rate);
    outputR.setSamplingRate (rate);
    pitchClip.setClip (1.0f, kHighestPitchShare * rate);
    drive.getPreFilter (0).setFrequency (kDrivePreFilterShare * rate);
    drive.getPreFilter (1).setFrequency (kDrivePreFilterShare * rate);
    flush();
}

bool VelmoraVoice::canPlaySound (SynthesizerSound* sound)
{
    return dynamic_cast<VelmoraSound*> (sound) != nullptr;
}

void VelmoraVoice::controllerMoved (int, int)
{
}

void VelmoraVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    float* const left = output.getWritePointer (0) + startSample;
    float* const right = output.getWritePointer (1) + startSample;

    if (resting)
    {
        rest (left, right, numSamples);
        return;
    }

    renderGraph (left, right, numSamples);

    if (canRest())
        resting = true;
}

} // namespace Halvorn
