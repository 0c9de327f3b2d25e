#pragma once

#include "engine/parameters/ParameterListener.h"
#include "engine/parameters/ProgramChangeListener.h"
#include "engine/parameters/VelmoraParameterIndex.h"
#include "engine/synthesizer/SynthesizerVoice.h"

#include "dsp/delays/ModDelay.h"
#include "dsp/delays/StereoDelay.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/Mute.h"
#include "dsp/effects/Phaser.h"
#include "dsp/effects/SmoothBypass.h"
#include "dsp/effects/StereoDrive.h"
#include "dsp/envelopes/CubicEnv.h"
#include "dsp/envelopes/Envelope.h"
#include "dsp/envelopes/Portamento.h"
#include "dsp/filters/BiQuad.h"
#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/Add.h"
#include "dsp/graph/ControlAdapter.h"
#include "dsp/graph/LevelTap.h"
#include "dsp/graph/Mux.h"
#include "dsp/mapping/Clip.h"
#include "dsp/mapping/Decibel.h"
#include "dsp/mapping/Gain.h"
#include "dsp/mapping/Linear.h"
#include "dsp/mapping/Log.h"
#include "dsp/mapping/ModGain.h"
#include "dsp/mapping/Octave.h"
#include "dsp/mapping/Unit.h"
#include "dsp/oscillators/DummyOscillator.h"
#include "dsp/oscillators/LFO.h"
#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/Squarewave.h"

namespace Halvorn
{

/** The instrument's single voice: a graph of 151 processing units, built and linked once by the
    constructor, that the parameter map, the note events and the render only drive.

    Threads: constructed on the thread that builds the processor; prepare runs off the audio
    thread before any block at a new rate; everything else runs on the audio thread (or, for
    the registration calls of the processor's set-up, while nothing renders). Only prepare and
    the constructor allocate. */
class VelmoraVoice : public SynthesizerVoice, public ParameterListener, public ProgramChangeListener
{
public:
    /** Builds and links the whole graph at 44.1 kHz; every parameter value starts at 0. */
    VelmoraVoice();

    /** The units go in reverse order of their declaration. */
    ~VelmoraVoice() override;

    /** Set-up call, off the audio thread and before any block at a new rate: sets the whole
        graph to the rate, allocates every delay line for it, brings the lines into memory and
        recomputes the settings that depend on the rate (delay lengths, spread depth). */
    void prepare (double newSampleRate);

    /** Stores the host tempo (beats per minute) and re-applies every tempo-synced setting. */
    void tempoChanged (float bpm);

    /** Silences the filters and delays and settles the pitch bend and the master level. */
    void flush();

    /** Maps one normalised parameter value onto the units; a value outside [0, 1] is taken as
        the nearest end of the range, and NaN as 0. */
    void parameterChanged (int index, float value) override;

    /** Restarts the modulators (or ends every envelope during a release) and clears the
        signal memories, so the next program starts clean. */
    void currentProgramChanged (int program) override;

    /** True for the instrument's own sound. */
    bool canPlaySound (SynthesizerSound* sound) override;

    /** A fresh note: pitch without glide, velocity ramp, envelopes restarted from their levels. */
    void startNote (int note, float velocity, SynthesizerSound* sound, int pitchWheel) override;

    /** A legato note: only the note frequency moves, and the glide follows it. */
    void updateNote (int note, float velocity, SynthesizerSound* sound, int pitchWheel) override;

    /** Starts the releases; without tail-off the voice also marks itself idle. */
    void stopNote (bool allowTailOff) override;

    /** Bends the pitch by up to the bend range either way. */
    void pitchWheelMoved (int value) override;

    /** Controllers have no effect on the voice. */
    void controllerMoved (int controller, int value) override;

    /** Writes (not adds) numSamples samples to channels 0 and 1 from startSample on. */
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

protected:
    // Every unit of the graph, as a plain member; links between them are pointers. The
    // declaration order is the order of construction. Tests read them through a subclass.

    // Pitch and modulation.
    SPKit::Unit noteFrequency;
    SPKit::Portamento noteGlide;
    SPKit::Unit bendAmount;
    SPKit::Portamento bendGlide;
    SPKit::Octave bendOctave;
    SPKit::Mux pitch;
    SPKit::CubicEnv pitchEnvelope;
    SPKit::Unit tuneRatio;
    SPKit::ControlAdapter pitchControlAdapter;
    SPKit::SmoothGain lfoPitchDepth;
    SPKit::Octave lfoPitchOctave;
    SPKit::SmoothGain vibraPitchDepth;
    SPKit::Octave vibraPitchOctave;
    SPKit::Octave trillPitchOctave;
    SPKit::Mul pitchProduct;
    SPKit::Clip pitchClip;
    SPKit::LFO lfoOscillator;
    SPKit::CubicEnv lfoEnvelope;
    SPKit::Mux lfo;
    SPKit::LFO vibraOscillator;
    SPKit::CubicEnv vibraEnvelope;
    SPKit::Squarewave trillOscillator;
    SPKit::CubicEnv trillEnvelope;
    SPKit::Clip spareClip;
    SPKit::SmoothLinear trillShape;
    SPKit::Unit lpfEnvelopeSource;
    SPKit::Envelope lpfEnvelope;
    SPKit::Linear lpfEnvelopeShape;
    SPKit::Unit hpfEnvelopeSource;
    SPKit::Envelope hpfEnvelope;
    SPKit::Linear hpfEnvelopeShape;
    SPKit::CubicEnv ampEnvelopeL;
    SPKit::CubicEnv ampEnvelopeR;
    SPKit::SmoothGain lpfEnvelopeDepth;
    SPKit::Octave lpfEnvelopeOctave;
    SPKit::ControlAdapter lpfControlAdapter;
    SPKit::SmoothGain lfoLpfDepth;
    SPKit::Octave lfoLpfOctave;
    SPKit::SmoothGain lpfKeyFollow;
    SPKit::Mul lpfCutoffProduct;
    SPKit::Mux lpfCutoff;
    SPKit::Mul lpfCutoffL;
    SPKit::Mul lpfCutoffR;
    SPKit::SmoothGain hpfEnvelopeDepth;
    SPKit::Octave hpfEnvelopeOctave;
    SPKit::ControlAdapter hpfControlAdapter;
    SPKit::SmoothGain lfoHpfDepth;
    SPKit::Octave lfoHpfOctave;
    SPKit::SmoothGain hpfKeyFollow;
    SPKit::Mul hpfCutoffProduct;
    SPKit::Mux hpfCutoff;
    SPKit::SmoothLinear lfoAmpDepth;
    SPKit::Decibel lfoAmpDecibel;
    SPKit::Mux lfoAmp;

    // The two audio chains.
    SPKit::MultiOscillator oscillator;
    SPKit::SmoothGain oscGainL, oscGainR;
    SPKit::ResonantLowPass lowPassL, lowPassR;
    SPKit::ChamberlinHighPass highPassL, highPassR;
    SPKit::ModGain lfoAmpGainL, lfoAmpGainR;
    SPKit::SmoothGain driveGainL, driveGainR;
    SPKit::StereoDrive drive; // both channels' bypass, pre-filters, 16x resamplers and shaper
    SPKit::SmoothGain drivePostGainL, drivePostGainR;
    SPKit::Linear keyLevelMap;
    SPKit::Log keyLevelLog;
    SPKit::Mux keyLevel;
    SPKit::ModGain keyLevelGainL, keyLevelGainR;
    SPKit::BiQuad dcBlockL, dcBlockR;
    SPKit::Envelope velocityEnvelopeL, velocityEnvelopeR;
    SPKit::SmoothBypass phaserBypassL, phaserBypassR;
    SPKit::Phaser phaserL, phaserR;
    SPKit::Mux effectsInL, effectsInR;

    // Stereo spread.
    SPKit::LFO spreadLfo;
    SPKit::Mux spreadLfoOut;
    SPKit::Clip spreadClipL, spreadClipR;
    SPKit::Mux spreadL, spreadR;
    SPKit::Linear spreadCutoffL, spreadCutoffR;
    SPKit::Gain spreadDelayDepthL, spreadDelayDepthR;
    SPKit::ModDelay spreadDelayL, spreadDelayR;
    SPKit::Gain spreadFilterDepthL, spreadFilterDepthR;
    SPKit::BiQuad spreadFilterL, spreadFilterR;

    // Delays, equaliser and outputs.
    SPKit::StereoDelay hpfDelay;
    SPKit::ChamberlinHighPass hpfDelayFilterL, hpfDelayFilterR;
    SPKit::Gain hpfDelayLoopL, hpfDelayLoopR;
    SPKit::Gain hpfDelayTune;
    SPKit::Mux hpfDelayCutoff;
    SPKit::Linear spareLinear;
    SPKit::SmoothGain hpfDelaySendL, hpfDelaySendR;
    SPKit::Mute hpfDelayMuteL, hpfDelayMuteR;
    SPKit::StereoDelay bpfDelay;
    SPKit::ChamberlinBandPass bpfDelayFilterL, bpfDelayFilterR;
    SPKit::Limiter bpfDelayLimiterL, bpfDelayLimiterR;
    SPKit::CubicEnv bpfDelayEnvelopeL, bpfDelayEnvelopeR;
    SPKit::Mul bpfDelayCutoffProduct;
    SPKit::Mux bpfDelayCutoff;
    SPKit::Unit bpfDelayTune;
    SPKit::LFO tempoLfo;
    SPKit::Gain tempoLfoDepth;
    SPKit::Octave tempoLfoOctave;
    SPKit::SmoothGain bpfDelaySendL, bpfDelaySendR;
    SPKit::Mute bpfDelayMuteL, bpfDelayMuteR;
    SPKit::Add mixL, mixR;
    SPKit::LevelTap mixTapL, mixTapR; // the sum of the tails, watched for the rest
    SPKit::SmoothBypass eqBypassL, eqBypassR;
    SPKit::BiQuad eq1L, eq1R, eq2L, eq2R;
    SPKit::SmoothGain masterGainL, masterGainR;
    SPKit::SmoothGain outputL, outputR; // the instance's master level, smoothed as the other gains
    SPKit::DummyOscillator spareOscillatorA, spareOscillatorB;

    /** The voice's copy of every parameter value, by index; the map reads other entries here. */
    float parameterValues[kNumParameters];

    /** Host tempo in beats per minute. */
    float tempo = 120.0f;

    /** True while the voice rests: it writes exact zeros and runs no unit but its free-running
        modulators, until the next event that could change what the graph does. */
    bool resting = false;

    /** False keeps the voice running through silence, as a reference for the rest. */
    bool mayRest = true;

private:
    // The rest (VelmoraVoiceRest.cpp). Every call that changes a unit wakes the voice first.
    void renderGraph (float* left, float* right, int n);
    void noteLevel (const float* left, const float* right, int n);
    bool canRest();
    void rest (float* left, float* right, int n);
    void wake();

    /** Samples in a row through which the voice's output and tails stayed below the rest level. */
    int quietSamples = 0;

    /** Samples of the rest the modulators have not been moved on for yet, fewer than a control
        period; the graph runs them when the voice wakes, so its control periods keep their places. */
    int restOwed = 0;

    // Graph construction, one path at a time.
    void buildEnvelopePaths();
    void buildPitchPath();
    void buildModulators();
    void buildCutoffPaths();
    void buildAudioChains();
    void buildSpreadPaths();
    void buildDelaySection();
    void buildOutputStages();

    // Sets every unit to the output rate (and the units that read it directly).
    void applySampleRate (float rate);

    // Parameter map, by family.
    void applyOscillatorRow (int index, float value);
    void applyModulatorRow (int index, float value);
    void applyAmplitudeRow (int index, float value);
    void applyFilterEnvelopeRow (int index, float value);
    void applyEffectsRow (int index, float value);
    void reapplyIndices (const int* indices, int count);
    void applyDrive (float value);
    void applyDelayLength (int channel);
    void applyFeedback (SPKit::StereoDelay& delay, float value);

    JUCE_DECLARE_NON_COPYABLE (VelmoraVoice)
};

} // namespace Halvorn
