/*
 * Plays a single synthesiser voice without a host, so that tests can examine both its sound and
 * its inner units. The probe republishes inherited members through using-declarations, and the rig
 * owns one probe, sets it up in its constructor and drives it. Rendered samples pile up in two
 * vectors, so a test typically starts a note, renders some time, releases it, renders again and
 * then measures ranges of sample indices. A lookup by name supplies the row number that selects a
 * factory preset.
 */
#pragma once

#include "core/presets/VelmoraPresetProvider.h"
#include "dsp/DspTestUtils.h"
#include "engine/synthesizer/VelmoraSound.h"
#include "engine/voice/VelmoraVoice.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

/** The voice with its units open to the tests. */
class VoiceProbe : public Halvorn::VelmoraVoice
{
public:
    using VelmoraVoice::ampEnvelopeL;
    using VelmoraVoice::ampEnvelopeR;
    using VelmoraVoice::bendAmount;
    using VelmoraVoice::bendGlide;
    using VelmoraVoice::bpfDelay;
    using VelmoraVoice::bpfDelayCutoff;
    using VelmoraVoice::bpfDelayEnvelopeL;
    using VelmoraVoice::bpfDelayFilterL;
    using VelmoraVoice::bpfDelayLimiterL;
    using VelmoraVoice::drive;
    using VelmoraVoice::driveGainL;
    using VelmoraVoice::drivePostGainL;
    using VelmoraVoice::effectsInL;
    using VelmoraVoice::effectsInR;
    using VelmoraVoice::eq1L;
    using VelmoraVoice::hpfCutoff;
    using VelmoraVoice::hpfDelay;
    using VelmoraVoice::hpfDelayCutoff;
    using VelmoraVoice::hpfDelayLoopL;
    using VelmoraVoice::hpfEnvelope;
    using VelmoraVoice::keyIsDown;
    using VelmoraVoice::keyLevel;
    using VelmoraVoice::keyLevelMap;
    using VelmoraVoice::lfo;
    using VelmoraVoice::lfoAmp;
    using VelmoraVoice::lfoAmpDepth;
    using VelmoraVoice::lfoEnvelope;
    using VelmoraVoice::lfoOscillator;
    using VelmoraVoice::lpfCutoff;
    using VelmoraVoice::lpfEnvelope;
    using VelmoraVoice::mayRest;
    using VelmoraVoice::masterGainL;
    using VelmoraVoice::mixL;
    using VelmoraVoice::noteFrequency;
    using VelmoraVoice::noteGlide;
    using VelmoraVoice::oscillator;
    using VelmoraVoice::outputL;
    using VelmoraVoice::outputR;
    using VelmoraVoice::phaserL;
    using VelmoraVoice::pitch;
    using VelmoraVoice::pitchEnvelope;
    using VelmoraVoice::resting;
    using VelmoraVoice::spreadCutoffL;
    using VelmoraVoice::spreadDelayDepthL;
    using VelmoraVoice::spreadFilterDepthL;
    using VelmoraVoice::spreadL;
    using VelmoraVoice::spreadLfo;
    using VelmoraVoice::spreadLfoOut;
    using VelmoraVoice::spreadR;
    using VelmoraVoice::tempoLfo;
    using VelmoraVoice::trillEnvelope;
    using VelmoraVoice::trillOscillator;
    using VelmoraVoice::trillShape;
    using VelmoraVoice::velocityEnvelopeL;
    using VelmoraVoice::vibraEnvelope;
    using VelmoraVoice::vibraOscillator;
    using VelmoraVoice::vibraPitchDepth;
};

/** A voice prepared at a rate as the processor prepares it (rate, every parameter in index
    order, tempo, flush), with a preset loaded and a stereo output to render into. */
struct VoiceRig
{
    static constexpr int kInitRow = Halvorn::VelmoraPresetProvider::kInitPresetRow;

    /** Master level as the processor starts it: unity gain. */
    static constexpr float kMasterLevelStart = 0.5f;

    explicit VoiceRig (double rate, int presetRow = kInitRow)
        : voice (std::make_unique<VoiceProbe>())
        , sound (new Halvorn::VelmoraSound())
        , sampleRate (rate)
    {
        voice->prepare (rate);
        loadPreset (presetRow);
        voice->tempoChanged (120.0f);
        voice->flush();
    }

    /* The row indexes the preset table without a range check. Master level is sent after the loop,
       so the rig's own start value holds whatever the row contains. */
    void loadPreset (int row)
    {
        for (int i = 0; i < Halvorn::kNumProgramParameters; ++i)
            voice->parameterChanged (i, Halvorn::VelmoraPresetProvider::factoryPresetValue[row][i]);

        voice->parameterChanged (Halvorn::kMasterLevel, kMasterLevelStart);
    }

    /* 8192 is the centre of MIDI's 14-bit pitch wheel range, 0 to 16383, so the note starts
       unbent. */
    void noteOn (int note, float velocity = 1.0f)
    {
        voice->startNote (note, velocity, sound.get(), 8192);
    }

    /* The cast drops the fraction: 0.001 s at 44100 Hz is 44.1 and gives 44 samples. */
    int samplesFor (double seconds) const
    {
        return (int) (seconds * sampleRate);
    }

    /** Renders n samples in host blocks of blockSize and appends them to left and right. */
    void render (int n, int blockSize = 512)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int done = 0; done < n;)
        {
            /* The last block is cut to what remains: n = 1200 gives blocks of 512, 512 and 176.
               blockSize must be at least 1, or done would never advance. */
            const int length = std::min (blockSize, n - done);
            voice->renderNextBlock (block, 0, length);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + length);
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + length);
            done += length;
        }
    }

    /* Only the recording is emptied. The voice keeps its state, so a sounding note goes on in the
       next render, now from index 0. */
    void clearOutput()
    {
        left.clear();
        right.clear();
    }

    /* Declared first, so it is constructed before the voice and destroyed after it. */
    SPKitTest::ScopedFlushToZero flushToZero;
    /* Held by pointer so that a test can release the voice to a synthesiser. After that the rig's
       own methods must not be called, because they dereference it. */
    std::unique_ptr<VoiceProbe> voice;
    /* Keeps the sound alive as long as the rig, since noteOn hands the voice only a bare pointer. */
    SynthesizerSound::Ptr sound;
    double sampleRate;
    std::vector<float> left, right;
};

/** The row of the factory preset with this name; a test naming no such preset fails. */
inline int factoryRowNamed (const char* name)
{
    for (int row = 0; row < Halvorn::VelmoraPresetProvider::kNumFactoryPresets; ++row)
        if (std::strcmp (Halvorn::VelmoraPresetProvider::factoryPresetName[row], name) == 0)
            return row;

    /* ADD_FAILURE does not end the test, so the function still has to return a valid row. The test
       runs on with row 0, already marked as failed. */
    ADD_FAILURE() << "no preset named " << name;
    return 0;
}
