#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/graph/SameValue.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float levelTimeConstant = 0.02f;                              // seconds: the level smoothing's time constant
constexpr float baseVibratoRate = 4.0f;                                 // Hz of voice 1's modulator at rate 1
constexpr float vibratoRateSpread = 2.77f;                              // how far spread 1 lifts voice 4's modulator above voice 1's
constexpr float shapeCycles = 4.0f;                                     // shape 0..1 sweeps the offsets over four cycles
constexpr float shapeRatios[] = { 1.0f, 1.125f, 0.875f, 1.25f, 0.75f }; // how fast each voice's offset turns with the shape
constexpr float modulatorRateSteps[] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
constexpr float voiceShare = 5.0f;     // the multi level is shared among the five voices
constexpr float lockCorrection = 0.5f; // share of the phase error closed per cycle
constexpr float halfCycle = 0.5f;
constexpr float smallestLockError = 1.0f;      // table samples: closer than this, a voice snaps into place
constexpr float widestModulationDetune = 0.5f; // detune when the fundamental is within two steps of mf
}

MultiOscillator::MultiOscillator()
{
    setLfoRate (1.0f);
    setReadsControlSamplesOnly(); // the frequency is read only on the samples that apply it
}

MultiOscillator::~MultiOscillator()
{
    delete[] sineTable;
}

void MultiOscillator::setInput (Processor* p)
{
    Base::setInput (p);
}

bool MultiOscillator::invariant() const
{
    return true;
}

void MultiOscillator::setWavetable (const Wavetable& wt)
{
    wavetable = wt;
    tableSize = wavetable.getNumTables() > 0 ? wavetable.getWavetableSize() : 0;

    delete[] sineTable;
    sineTable = new float[(size_t) tableSize + 1];
    derivedFromFrequency = false;

    for (int i = 0; i < tableSize; ++i)
        sineTable[i] = sinf (((float) i * twoPi) / (float) tableSize);

    // A guard sample: the sample after the last is the first, so reads need no wrap.
    sineTable[tableSize] = tableSize > 0 ? sineTable[0] : 0.0f;

    chooseLevel();
}

void MultiOscillator::setSamplingRate (float hz)
{
    if (frequency > 0.5f * hz)
        frequency = 0.5f * hz;

    Controlled::setSamplingRate (hz);
    derivedFromFrequency = false;
    setFrequency (frequency);

    for (auto& modulator : vibrato)
        modulator.setSamplingRate (hz);

    levelCoefficient = 1.0f - expf (-1.0f / (hz * levelTimeConstant));

    const float ramp = kPhaseRampSeconds * hz;
    rampLength = ramp >= 1.0f ? (int) std::min (ramp, (float) (1 << 20)) : 1;
    rampRemaining = std::min (rampRemaining, rampLength);
}

void MultiOscillator::rampAcrossPhaseChange()
{
    rampAsked = true;
}

void MultiOscillator::setFrequency (float f)
{
    const float nyquist = 0.5f * samplingRate;

    if (f > nyquist)
        f = nyquist;

    if (! (f >= 0.0f))
        f = 0.0f;

    if (derivedFromFrequency && isSameValue (f, frequency))
    {
        // The level stays; only phase locking may have moved the increments since.
        std::copy (unlockedIncrement, unlockedIncrement + kNumVoices, voiceIncrement);
        return;
    }

    frequency = f;
    updateIncrements();
    chooseLevel();
    derivedFromFrequency = true;
}

void MultiOscillator::updateIncrements()
{
    const auto w = (float) tableSize;

    for (int k = 0; k < kNumVoices; ++k)
    {
        float increment = (w * ratio[k] * frequency) / samplingRate;

        // A ratio outside [0, 2] (a detune beyond 0.5) would step outside the table or backwards:
        // keep each step within one cycle, so one wrap per sample keeps the phase inside it.
        if (! (increment >= 0.0f))
            increment = 0.0f;

        if (increment > w)
            increment = w;

        voiceIncrement[k] = unlockedIncrement[k] = increment;
    }
}

void MultiOscillator::chooseLevel()
{
    const int numTables = wavetable.getNumTables();

    if (numTables == 0)
    {
        level = upperLevel = 0;
        levelWeight = 0.0f;
        levelPair = nullptr;
        return;
    }

    const auto designRate = (float) wavetable.getSamplingRate();
    const int highestIndex = wavetable.getSamplingRate() / 2;
    const float designFrequency = (frequency * designRate) / samplingRate;

    // The frequency is at most half the rate; the bounds only catch rounding and odd rates.
    int index = designFrequency >= 0.0f ? (int) ceilf (designFrequency) : 0;

    if (index > highestIndex)
        index = highestIndex;

    level = wavetable.getFrq2Table()[index];
    upperLevel = level + 1 < numTables ? level + 1 : level;
    levelTables[0] = wavetable.getOddTable()[level];
    levelTables[1] = wavetable.getOddTable()[upperLevel];
    levelTables[2] = wavetable.getEvenTable()[level];
    levelTables[3] = wavetable.getEvenTable()[upperLevel];
    levelPair = wavetable.getLevelPairs()[level];

    if (upperLevel != level)
    {
        const int* edges = wavetable.getTable2Frq();
        const float scale = samplingRate / designRate;
        const float lower = (float) edges[level] * scale;
        const float upper = (float) edges[upperLevel] * scale;
        levelWeight = (frequency - lower) / (upper - lower);
    }
}

float MultiOscillator::wrapPhase (float p) const
{
    const auto w = (float) tableSize;

    if (p >= w)
        p = fmodf (p, w);

    // Negative, infinite or NaN phases (from a negative ratio or a hostile argument) would read
    // outside the table: bring them into [0, W) or start at 0.
    if (p < 0.0f)
        p = fmodf (p, w) + w;

    if (! (p >= 0.0f && p < w))
        p = 0.0f;

    return p;
}

void MultiOscillator::setPhase (float p)
{
    const auto w = (float) tableSize;

    for (int k = 0; k < kNumVoices; ++k)
        voicePhase[k] = wrapPhase ((p * w) / (twoPi / ratio[k]));
}

float MultiOscillator::getPhase() const
{
    return tableSize > 0 ? voicePhase[0] * twoPi / (float) tableSize : 0.0f;
}

void MultiOscillator::setShape (float s)
{
    shape = s;
    const auto w = (float) tableSize;
    float x = s * shapeCycles * w;

    if (! std::isfinite (x) || tableSize == 0)
        x = 0.0f;

    const float base = tableSize > 0 ? fmodf (x, w) : 0.0f;
    shapeOffset[0] = 0.0f;

    for (int k = 1; k < kNumVoices; ++k)
    {
        float offset = tableSize > 0 ? fmodf (shapeRatios[k] * x, w) - base : 0.0f;

        if (offset < 0.0f)
            offset = offset + w;

        shapeOffset[k] = std::isfinite (offset) ? offset : 0.0f;
        relock[k] = true;
    }
}

void MultiOscillator::setDetuneInput (Processor* p)
{
    detuneInput = p;
    link (this, p, samplingRate);
}

void MultiOscillator::setLfoRate (float r)
{
    vibratoRate = r;

    for (int k = 0; k < kNumModulators; ++k)
        vibrato[k].setFrequency ((r * vibratoSpread * vibratoRateSpread * modulatorRateSteps[k] + r) * baseVibratoRate);
}

void MultiOscillator::setLfoLevel (float v)
{
    vibratoLevel = v;
}

void MultiOscillator::setLfoSpread (float s)
{
    vibratoSpread = s;

    if (s == 0.0f)
    {
        for (auto& modulator : vibrato)
            modulator.reset();
    }

    setLfoRate (vibratoRate);
}

void MultiOscillator::setDetune (float d)
{
    detune = d;
    ratio[0] = 1.0f;
    ratio[1] = 1.0f + d;
    ratio[2] = 1.0f - d;
    ratio[3] = 1.0f + 2.0f * d;
    ratio[4] = 1.0f - 2.0f * d;
    updateIncrements();
}

void MultiOscillator::setModulationFrequency (float mf)
{
    modulationFrequency = mf;
}

void MultiOscillator::setFundamentalLevel (float v)
{
    fundamentalLevel = v;
}

void MultiOscillator::setOddOvertoneLevel (float v)
{
    oddLevel = v;
}

void MultiOscillator::setEvenOvertoneLevel (float v)
{
    evenLevel = v;
}

void MultiOscillator::setMultiLevel (float m)
{
    multiLevel = m;
    setMultiSpread (multiSpread);
}

void MultiOscillator::setMultiSpread (float p)
{
    multiSpread = p;
    // Voice 0 gives up to the four others the share the multi level hands them; each side's
    // gains add up to 1 at spread 0, and spread 1 puts voices 1 and 4 left, 2 and 3 right.
    const float m = multiLevel;
    leftGain[0] = rightGain[0] = (-4.0f * m) / voiceShare + 1.0f;

    const float a = (p + 1.0f) * (1.0f - 0.5f * p) * m / voiceShare;
    const float b = (1.0f - p) * (1.0f - 0.5f * p) * m / voiceShare;
    leftGain[1] = leftGain[4] = a;
    rightGain[1] = rightGain[4] = b;
    leftGain[2] = leftGain[3] = b;
    rightGain[2] = rightGain[3] = a;
}

Processor* MultiOscillator::getDetuneInput() const
{
    return detuneInput;
}

float MultiOscillator::getDetune() const
{
    return detune;
}

void MultiOscillator::setVectorised (bool shouldVectorise)
{
    vectorised = shouldVectorise;
}

void MultiOscillator::lockPhases()
{
    const auto w = (float) tableSize;

    for (int k = 1; k < kNumVoices; ++k)
    {
        float distance = voicePhase[k] - voicePhase[0];

        if (distance < 0.0f)
            distance = distance + w;

        float error = shapeOffset[k] - distance;

        if (error < -halfCycle * w)
            error = error + w;
        else if (error > halfCycle * w)
            error = error - w;

        if (error < -smallestLockError || error > smallestLockError)
        {
            // Run at a speed that closes half the error in one cycle.
            voiceIncrement[k] = ((error * lockCorrection / w + 1.0f) * w * frequency) / samplingRate;
        }
        else if (relock[k])
        {
            voicePhase[k] = voicePhase[0] + shapeOffset[k];

            if (voicePhase[k] >= w)
                voicePhase[k] = voicePhase[k] - w;

            voiceIncrement[k] = (frequency * w) / samplingRate;
            relock[k] = false;
        }
    }
}

void MultiOscillator::applyModulationFrequency()
{
    if (modulationFrequency > 0.0f && frequency > 0.0f)
    {
        const float steps = floorf (frequency * (1.0f / modulationFrequency));
        setDetune (steps > 2.0f ? 1.0f / steps : widestModulationDetune);
    }
}

} // namespace SPKit
