#pragma once

#include "dsp/graph/Buffered.h"
#include "dsp/oscillators/LFO.h"
#include "dsp/oscillators/Oscillator.h"
#include "dsp/oscillators/Wavetable.h"

namespace SPKit
{

/** The stereo unison wavetable oscillator: a pure sine fundamental plus five detuned voices
    playing the odd and even overtones of the shared wavetable set, crossfading between
    neighbouring levels so that no overtone passes half the sampling rate. Voices 1 to 4 each
    have a vibrato modulator that moves their read position.

    The first pull of a block computes both channels and returns the left one; the second pull
    returns the right one, kept in the work buffer. The sine table is allocated by setWavetable;
    nothing is allocated while processing. */
class MultiOscillator : public virtual Oscillator, public virtual Buffered
{
public:
    /** A silent oscillator with no wavetable set; its vibrato modulators run at 4 Hz. */
    MultiOscillator();
    ~MultiOscillator() override;

    /** First pull: computes both channels and returns the left; second pull: returns the right. */
    void process (float* out, int n) override;

    /** Links an input as a plain unit does; it is never pulled. */
    void setInput (Processor* p) override;

    /** Stores the rate, keeps the frequency at or below half of it, recomputes the increments
        and the 20 ms level smoothing, and runs the vibrato modulators at the new rate. */
    void setSamplingRate (float hz) override;

    /** Always true. */
    bool invariant() const override;

    /** Shares wt's set (releasing the previous one) and builds the sine table; call before the first pull.
        A set with tables must have its level pairs interleaved (as buildWavetableSet does). */
    virtual void setWavetable (const Wavetable& wt);

    /** Puts every voice at phase p (radians) scaled by its frequency ratio. */
    void setPhase (float p) override;

    /** Makes the next pull ramp its output across a phase set before it: both channels start from
        the last samples pulled and reach the new phase's own signal over kPhaseRampSeconds, so a
        restart into a sounding signal is heard without a step. */
    virtual void rampAcrossPhaseChange();

    /** Seconds over which rampAcrossPhaseChange joins the old signal to the new one. */
    static constexpr float kPhaseRampSeconds = 0.005f;

    /** Sets the phase offsets of voices 1 to 4, reached by phase locking while the detune is 0. */
    virtual void setShape (float s);

    /** Sets the frequency in Hz, limited to [0, half the sampling rate], and each voice's increment. */
    void setFrequency (float f) override;

    /** Links p as an audio-rate detune input, read every 8th sample. */
    virtual void setDetuneInput (Processor* p);

    /** Sets the vibrato rate: voice 1's modulator runs at 4 r Hz, the others faster with the spread. */
    virtual void setLfoRate (float r);

    /** Sets the vibrato depth (1 moves the read position by up to 0.3 of a cycle). */
    virtual void setLfoLevel (float v);

    /** Sets how far apart the modulators' rates and depths are; 0 restarts them in phase. */
    virtual void setLfoSpread (float s);

    /** Sets the voices' frequency ratios to 1, 1 + d, 1 - d, 1 + 2d, 1 - 2d. */
    virtual void setDetune (float d);

    /** Above 0, keeps the outer voices about mf and 2 mf Hz from the fundamental; 0 or less turns this off. */
    virtual void setModulationFrequency (float mf);

    /** Sets the target level of the sine fundamental. */
    virtual void setFundamentalLevel (float v);

    /** Sets the target level of the odd overtones. */
    virtual void setOddOvertoneLevel (float v);

    /** Sets the target level of the even overtones. */
    virtual void setEvenOvertoneLevel (float v);

    /** Sets how much of the sound the unison voices 1 to 4 carry (0: voice 0 alone). */
    virtual void setMultiLevel (float m);

    /** Spreads voices 1 to 4 across the stereo field (0: centred, 1: two left, two right). */
    virtual void setMultiSpread (float p);

    /** Returns the detune input, or null. */
    virtual Processor* getDetuneInput() const;

    /** Returns the detune. */
    virtual float getDetune() const;

    /** Returns voice 0's phase in radians. */
    float getPhase() const override;

    /** Steps the vibrato modulators on by n samples, exactly as a render of n samples would, and
        leaves everything else as it is: for a caller that skips rendering while silent. */
    void advanceModulators (int n);

    /** Chooses the four-wide rendering of voices 1 to 4 (the default) or the plain scalar one,
        which the vectorised one matches sample for sample. For tests and benchmarks. */
    void setVectorised (bool shouldVectorise);

    /** The number of unison voices. */
    static constexpr int kNumVoices = 5;

private:
    void updateIncrements();
    void chooseLevel();
    void lockPhases();
    void applyModulationFrequency();
    float wrapPhase (float p) const;
    void renderScalar (float* left, int n);
    void renderVectorised (float* left, int n);
    template <bool levelsSettled>
    void renderVoices (float* left, int n);
    void mixVoices (float* left, int n);
    void applyControl (int i, bool frequencyStep, bool detuneStep);
    void prepareVibrato();

    /** Applies a ramp asked for by rampAcrossPhaseChange to the pull's two channels and keeps
        their last samples. */
    void finishPull (float* left, int n) noexcept;

protected:
    // The state is open to subclasses so that tests can look at the voices.
    static constexpr int kNumModulators = kNumVoices - 1;

    alignas (16) float detuneBuffer[kMaxBlockSize] = {};
    Processor* detuneInput = nullptr;

    // The five voices, one array per field: voices 1 to 4 sit next to each other for 4-wide loads.
    alignas (16) float voicePhase[kNumVoices] = {};
    alignas (16) float voiceIncrement[kNumVoices] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float leftGain[kNumVoices] = { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f };
    alignas (16) float rightGain[kNumVoices] = { 0.2f, 0.2f, 0.2f, 0.2f, 0.2f };
    alignas (16) float ratio[kNumVoices] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float shapeOffset[kNumVoices] = {};
    bool relock[kNumVoices] = {};

    float* sineTable = nullptr;
    float detune = 0.0f;
    float fundamentalLevel = 1.0f;
    float oddLevel = 1.0f;
    float evenLevel = 1.0f;
    float shape = 0.0f;
    float modulationFrequency = 0.0f;
    Wavetable wavetable;

    LFO vibrato[kNumModulators];
    alignas (16) float vibratoBuffers[kNumModulators][kMaxBlockSize] = {};
    float vibratoLevel = 0.0f;
    float vibratoRate = 1.0f;
    float vibratoSpread = 0.0f;

    float multiLevel = 1.0f;
    float multiSpread = 0.0f;
    bool rightChannelPending = false;
    float levelCoefficient = 0.0f;
    float smoothedFundamental = 0.0f;
    float smoothedOdd = 0.0f;
    float smoothedEven = 0.0f;

    // Derived from the set, the frequency and the rate whenever one of them changes.
    int tableSize = 0;
    int level = 0;                    // the level T whose range holds the frequency
    int upperLevel = 0;               // T + 1, or T at the top level
    float levelWeight = 0.0f;         // where the frequency lies within T's range, 0 to 1
    const float* levelTables[4] = {}; // odd T, odd T + 1, even T, even T + 1
    const float* levelPair = nullptr; // the same four interleaved, with a guard sample

    alignas (16) float vibratoScale[kNumModulators] = {}; // table samples per unit of modulator output, per pull
    bool vectorised = true;

private:
    // The increments the frequency and ratios give before phase locking moves them, and whether
    // they, the level and its tables still belong to the stored frequency at the present rate and
    // table size: a pitch input that holds its value then costs no recomputation.
    alignas (16) float unlockedIncrement[kNumVoices] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    bool derivedFromFrequency = false;

    // The ramp across a phase change: the last samples pulled, and the offsets from the new
    // phase's signal that fall to 0 over rampLength samples.
    float lastOutput[2] = {};
    float rampOffset[2] = {};
    bool rampAsked = false;
    int rampRemaining = 0;
    int rampLength = 1;

    // What the four-wide loop leaves for the mixing pass, per sample of the pull: voice 0's value
    // and those of voices 1 to 4 before their gains, and whether the level was the silent top one.
    alignas (16) float firstVoiceValues[kMaxBlockSize] = {};
    alignas (16) float unisonValues[kMaxBlockSize][kNumModulators] = {};
    bool silentAt[kMaxBlockSize] = {};

    // Where the four-wide loop's first part leaves each sample's read positions for its table
    // reads: voice 0's phase, and the table offsets and fractions of voices 1 to 4.
    alignas (16) float firstVoicePositions[kMaxBlockSize] = {};
    alignas (16) int unisonOffsets[kMaxBlockSize][kNumModulators] = {};
    alignas (16) float unisonFractions[kMaxBlockSize][kNumModulators] = {};
};

} // namespace SPKit
