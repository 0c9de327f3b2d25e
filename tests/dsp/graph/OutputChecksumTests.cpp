// Long runs of the kit's per-sample units under random settings, random control streams and random
// block sizes, each summed into a checksum of every output sample's bits. The expected sums were
// taken from the units as they were voiced: a faster loop must keep every sample bit for bit.
// The sums hold for x86-64, whose single-precision mathematics library the coefficients come from.

#include "dsp/DspTestUtils.h"
#include "dsp/delays/ModDelay.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/Mute.h"
#include "dsp/effects/Phaser.h"
#include "dsp/envelopes/CubicEnv.h"
#include "dsp/envelopes/Envelope.h"
#include "dsp/envelopes/Portamento.h"
#include "dsp/filters/BiQuad.h"
#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/graph/Add.h"
#include "dsp/graph/InputAdapter.h"
#include "dsp/mapping/Clip.h"
#include "dsp/mapping/Gain.h"
#include "dsp/mapping/Linear.h"
#include "dsp/mapping/ModGain.h"
#include "dsp/mapping/Octave.h"
#include "dsp/oscillators/LFO.h"
#include "dsp/oscillators/Squarewave.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
// Runs the units through 20000 blocks of random length, folds every output sample into a checksum
// and compares it with a stored value. A run function builds a fresh unit, wires any control
// producers to it and hands it to drive, which feeds noise, calls back for setting changes and
// returns the sum; runOctave and runCombiner have loops of their own because their inputs differ.
// The test walks a table of these functions. All randomness comes from fixed seeds, and each loop
// draws from one generator, so a draw added, dropped or moved shifts everything after it and
// changes the sum.
constexpr float kRate = 48000.0f;

/** Blocks per run: about 2.5 million samples, long enough for slopes to end and smoothers to settle. */
constexpr int kBlocksPerRun = 20000;

using Random = SPKitTest::SeededRandom;

/** A control producer: random values in a range, each held for a random number of samples. */
class RandomSteps : public Base
{
public:
    // With zeroChance left at 0, process skips the chance draw altogether, so such a stream
    // depends only on its range and seed.
    RandomSteps (float lowest, float highest, uint32_t seed, float zeroChance = 0.0f)
        : low (lowest)
        , high (highest)
        , zeros (zeroChance)
        , random (seed)
    {
    }

    // The current value and its remaining count live in fields, so a step carries on across calls
    // and the stream is the same however the consumer splits it into blocks.
    void process (float* buffer, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            // The count is tested before it drops, so a step lasts one sample more than the number
            // drawn: a draw of 0 gives one sample, a draw of 63 gives 64. held starts at 0, which
            // makes the very first sample draw a value.
            if (held-- <= 0)
            {
                // A zero step holds for a long while, as a control switched off does.
                const bool zero = zeros > 0.0f && random.chance (zeros);
                // A zero step uses up no draw for its value, only one for its length of up to 4096
                // samples; the other steps last at most 64.
                value = zero ? 0.0f : random.uniform (low, high);
                held = zero ? random.below (4096) : random.below (64);
            }

            buffer[i] = value;
        }
    }

private:
    float low, high, zeros;
    Random random;
    float value = 0.0f;
    int held = 0;
};

/** Pulls the unit in random blocks of white noise scaled by a random level, calling change
    between blocks with the given probability, and sums what comes out. */
uint64_t drive (Processor& unit, float changeChance, const std::function<void (Random&)>& change, uint32_t seed = 1)
{
    Random random (seed);
    InputAdapter source;
    // The unit keeps a pointer to this local source, so it must not be processed again once drive
    // has returned.
    unit.setInput (&source);
    unit.setSamplingRate (kRate);

    std::vector<float> in ((size_t) kMaxBlockSize), out ((size_t) kMaxBlockSize);
    SampleChecksum sum;
    float level = 1.0f;

    for (int block = 0; block < kBlocksPerRun; ++block)
    {
        // Lies between 1 and kMaxBlockSize: a block is never empty and fits both buffers, and the
        // uneven lengths also reach the leftover samples of a loop that takes several at a time.
        const int n = 1 + random.below (kMaxBlockSize);

        // The level moves about 200 times in a run and stays put for some 100 blocks in between.
        // One move in five goes to silence, where a unit's memory runs down without new input.
        if (random.chance (0.01f))
            level = random.chance (0.2f) ? 0.0f : random.uniform (0.0f, 4.0f);

        for (int i = 0; i < n; ++i)
            in[(size_t) i] = level * random.uniform (-1.0f, 1.0f);

        // A change takes effect between blocks, after this block's noise was drawn and before it
        // is processed. The callback draws from the same generator, so the number of draws it
        // makes shifts all later noise.
        if (random.chance (changeChance))
            change (random);

        source.setSource (in.data(), n);
        unit.process (out.data(), n);
        // Only the first n samples belong to this block; beyond them the buffer may still hold the
        // end of a longer one.
        sum.add (out.data(), n);
    }

    return sum.value;
}

// One table row. run is a plain function pointer, so it can hold a function, a template instance
// or a lambda without captures, and whatever else a run needs has to be fixed inside it.
struct UnitRun
{
    const char* name;
    uint64_t expected;
    uint64_t (*run)();
};

// With gainInput a stream of held steps from -24 to 24 is linked as the gain. The flag is a
// template parameter so that both variants fit the argument-free signature of UnitRun::run.
template <bool gainInput>
uint64_t runBiQuad()
{
    BiQuad filter;
    RandomSteps gains (-24.0f, 24.0f, 7);

    if (gainInput)
        filter.setGainInput (&gains);

    return drive (filter, 0.05f, [&] (Random& r)
                  {
        // Five equal outcomes at a change chance of 0.05 give about 200 of each in a run. Settings
        // move one at a time while the filter is running, so the sum covers coefficient jumps on
        // top of whatever it still holds.
        switch (r.below (5))
        {
            case 0: filter.setType (r.below (7)); break;
            case 1: filter.setFrequency (r.uniform (20.0f, 20000.0f)); break;
            case 2: filter.setQ (r.uniform (0.0f, 1.0f)); break;
            case 3: filter.setGain (r.uniform (-24.0f, 24.0f)); break;
            default: filter.reset(); break;
        } });
}

template <bool cutoffInput>
uint64_t runResonantLowPass()
{
    ResonantLowPass filter;
    RandomSteps cutoffs (20.0f, 20000.0f, 11);
    // A start value, so that the blocks before the first cutoff change do not lean on the unit's
    // default.
    filter.setCutOff (1000.0f);

    if (cutoffInput)
        filter.setCutOffInput (&cutoffs);

    return drive (filter, 0.05f, [&] (Random& r)
                  {
        switch (r.below (4))
        {
            case 0: filter.setResonance (r.uniform (0.0f, 1.0f)); break;
            case 1: filter.setCutOff (r.uniform (20.0f, 20000.0f)); break;
            // Full resonance has an outcome of its own, since a uniform draw would hardly ever
            // land on exactly 1.
            case 2: filter.setResonance (1.0f); break;
            default: filter.reset(); break;
        } });
}

template <typename Filter, bool cutoffInput>
uint64_t runChamberlin()
{
    Filter filter;
    RandomSteps cutoffs (20.0f, 20000.0f, 13);
    filter.setCutOff (500.0f);

    if (cutoffInput)
        filter.setCutOffInput (&cutoffs);

    return drive (filter, 0.05f, [&] (Random& r)
                  {
        switch (r.below (3))
        {
            case 0: filter.setResonance (r.uniform (0.0f, 1.0f)); break;
            case 1: filter.setCutOff (r.uniform (20.0f, 20000.0f)); break;
            default: filter.reset(); break;
        } });
}

// Changes come with a chance of 0.02 instead of 0.05, so about 50 blocks or some 6000 samples
// apart, which gives a smoothed gain more time to arrive before its next target.
uint64_t runSmoothGain()
{
    SmoothGain gain;
    const float times[] = { 0.0f, 0.0005f, 0.003f, 0.03f };

    return drive (gain, 0.02f, [&] (Random& r)
                  {
        const int what = r.below (10);

        // Six changes in ten set a target, three the smoothing time and one resets. One target in
        // five is exactly 0, so that fades to full silence are covered.
        if (what < 6)
            gain.setGain (r.chance (0.2f) ? 0.0f : r.uniform (-1.0f, 2.0f));
        else if (what < 9)
            gain.setTime (times[r.below (4)]);
        else
            gain.reset(); });
}

// Uses the same change chance, weights and times as runSmoothGain, but here two values move
// together.
uint64_t runSmoothLinear()
{
    SmoothLinear map;
    const float times[] = { 0.0f, 0.0005f, 0.003f, 0.03f };

    return drive (map, 0.02f, [&] (Random& r)
                  {
        const int what = r.below (10);

        if (what < 6)
            map.setCoeffs (r.uniform (-2.0f, 2.0f), r.uniform (-1.0f, 1.0f));
        else if (what < 9)
            map.setTime (times[r.below (4)]);
        else
            map.reset(); });
}

/** An attack, decay, sustain and release, restarted and released at random. */
void addEnvelopeSlopes (Envelope& envelope)
{
    // Slopes are numbered in the order they are added: 0 rises to 1, 1 falls to 0.5, 2 ends at the
    // level it starts from and so holds 0.5 for its huge length, and 3 falls to 0. runEnvelope
    // jumps to slopes 0 and 3 by these numbers, so the order must stay.
    envelope.addSlope (20.0f, 1.0f);
    envelope.addSlope (300.0f, 0.5f);
    envelope.addSlope (1.0e9f, 0.5f);
    envelope.addSlope (200.0f, 0.0f);
}

// The same lengths and levels, with the third argument that CubicEnv takes for each slope. Sharing
// the name lets runEnvelope pick the right version by overload.
void addEnvelopeSlopes (CubicEnv& envelope)
{
    envelope.addSlope (20.0f, 1.0f, 0.7f);
    envelope.addSlope (300.0f, 0.5f, 0.3f);
    envelope.addSlope (1.0e9f, 0.5f, 0.5f);
    envelope.addSlope (200.0f, 0.0f, 0.2f);
}

template <typename Env>
uint64_t runEnvelope()
{
    Env envelope;
    addEnvelopeSlopes (envelope);
    envelope.reset();

    return drive (envelope, 0.05f, [&] (Random& r)
                  {
        // Restarting the attack takes two of the six outcomes and the jump to the release only
        // one.
        switch (r.below (6))
        {
            case 0:
            case 1: envelope.setCurrentSlope (0); break;
            case 2: envelope.setCurrentSlope (3); break;
            case 3: envelope.setSlope (r.uniform (0.0f, 400.0f), r.uniform (0.0f, 1.0f), r.below (4)); break;
            // The rate may switch to 96 kHz while a slope is under way, and it stays there until
            // this case is drawn again.
            case 4: envelope.setSamplingRate (r.chance (0.5f) ? kRate : 2.0f * kRate); break;
            default: envelope.reset(); break;
        } });
}

uint64_t runPortamento()
{
    Portamento glide;

    return drive (glide, 0.05f, [&] (Random& r)
                  {
        if (r.chance (0.8f))
            glide.setRate (r.uniform (0.0f, 300.0f));
        else
            glide.initialize (r.uniform (-1.0f, 1.0f)); });
}

uint64_t runPhaser()
{
    Phaser phaser;

    return drive (phaser, 0.05f, [&] (Random& r)
                  {
        switch (r.below (4))
        {
            case 0: phaser.setFeedback (r.uniform (-1.0f, 1.0f)); break;
            case 1: phaser.setDepth (r.uniform (0.0f, 1.0f)); break;
            case 2: phaser.setRate (r.uniform (0.0f, 10.0f)); break;
            default: phaser.setRange (r.uniform (50.0f, 1000.0f), r.uniform (1000.0f, 20000.0f)); break;
        } });
}

uint64_t runLimiter()
{
    Limiter limiter;
    // Both times are set before drive passes on the sampling rate, so the sum also covers how the
    // unit carries earlier settings over to 48 kHz.
    limiter.setAttack (5.0f);
    limiter.setRelease (100.0f);

    return drive (limiter, 0.05f, [&] (Random& r)
                  {
        switch (r.below (3))
        {
            case 0: limiter.setLimit (r.uniform (0.1f, 2.0f)); break;
            case 1: limiter.setAttack (r.uniform (0.1f, 50.0f)); break;
            default: limiter.setRelease (r.uniform (1.0f, 500.0f)); break;
        } });
}

// The set frequencies and the control stream share one range. Read as hertz at 48 kHz, 40 gives a
// cycle of 1200 samples, while 0.01 needs 4.8 million, more than a whole run.
template <typename Modulator, bool frequencyInput>
uint64_t runModulator()
{
    Modulator modulator;
    RandomSteps frequencies (0.01f, 40.0f, 17);

    if (frequencyInput)
        modulator.setFrequencyInput (&frequencies);

    return drive (modulator, 0.05f, [&] (Random& r)
                  {
        if (r.chance (0.8f))
            modulator.setFrequency (r.uniform (0.01f, 40.0f));
        else
            modulator.reset(); });
}

template <bool controlInput>
uint64_t runModGain()
{
    ModGain gain;
    RandomSteps depths (-1.0f, 1.0f, 19);

    if (controlInput)
        gain.setControlInput (&depths);

    return drive (gain, 0.05f, [&] (Random& r)
                  { gain.setGain (r.uniform (-1.0f, 1.0f)); });
}

uint64_t runMute()
{
    Mute mute;
    ConstantSource side (0.5f);
    mute.setMuteInput (&side);

    // Even odds mean that about half the calls repeat the state already set, so repeats are run as
    // well as real switches.
    return drive (mute, 0.05f, [&] (Random& r)
                  { mute.setMute (r.chance (0.5f)); });
}

template <bool delayInput>
uint64_t runModDelay()
{
    ModDelay delay;
    // Half of these steps are zeros that last up to 4096 samples; the others last at most 64 and
    // ask for a length up to 2000, so the delay keeps moving between none and some.
    RandomSteps lengths (0.0f, 2000.0f, 23, 0.5f);

    if (delayInput)
        delay.setDelayLengthInput (&lengths);

    return drive (delay, 0.05f, [&] (Random& r)
                  {
        switch (r.below (4))
        {
            case 0: delay.setDelayLength (r.chance (0.5f) ? 0.0f : r.uniform (0.0f, 3000.0f)); break;
            // Half the draws return to 8 and the rest take 1 to 16, so the interval is never 0.
            case 1: delay.setUpdateInterval (r.chance (0.5f) ? 8 : 1 + r.below (16)); break;
            case 2: delay.reset(); break;
            default: break;
        } });
}

// Does not go through drive, because the unit's input here is the stream of exponents itself and
// not noise. Block lengths and range changes come from a second generator, apart from the one
// inside the exponents.
uint64_t runOctave()
{
    Octave octave;
    RandomSteps exponents (-1.0f, 1.0f, 29, 0.2f);
    octave.setInput (&exponents);
    octave.setSamplingRate (kRate);

    SampleChecksum sum;
    std::vector<float> out ((size_t) kMaxBlockSize);
    Random random (31);

    for (int block = 0; block < kBlocksPerRun; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        if (random.chance (0.05f))
            octave.setRange (random.uniform (0.0f, 40.0f));

        octave.process (out.data(), n);
        sum.add (out.data(), n);
    }

    return sum.value;
}

/** A sum or product of up to three producers (white noise, held steps, and held steps negated, which
    turn held zeros into -0), with inputs taken away and added back at random between blocks, so
    that empty, single and full lists all run. */
template <typename Combiner>
uint64_t runCombiner (uint32_t seed)
{
    Random random (seed);
    InputAdapter noise;
    RandomSteps steps (-2.0f, 2.0f, 37, 0.3f);
    RandomSteps zeros (-1.0f, 1.0f, 41, 0.5f);
    Gain negated;
    // A held 0 times -1 is -0, which compares equal to 0 but has a different sign bit, so the
    // checksum notices if a combiner treats the sign of zero differently.
    negated.setInput (&zeros);
    negated.setGain (-1.0f);

    Combiner combiner;
    Processor* const producers[] = { &noise, &steps, &negated };
    // Mirrors the combiner's list, so that a toggle removes only what was added and never links a
    // producer twice. All start unlinked, so the empty list runs until the first toggle, on
    // average some 20 blocks in.
    bool linked[] = { false, false, false };
    combiner.setSamplingRate (kRate);

    std::vector<float> in ((size_t) kMaxBlockSize), out ((size_t) kMaxBlockSize);
    SampleChecksum sum;

    for (int block = 0; block < kBlocksPerRun; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        if (random.chance (0.05f))
        {
            const int which = random.below (3);

            if (linked[which])
                combiner.removeInput (producers[which]);
            else
                combiner.addInput (producers[which]);

            linked[which] = ! linked[which];
        }

        // Noise is drawn and handed over even while it is not linked, which keeps the number of
        // draws in a block independent of the links.
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = random.uniform (-1.0f, 1.0f);

        noise.setSource (in.data(), n);
        combiner.process (out.data(), n);
        sum.add (out.data(), n);
    }

    return sum.value;
}

uint64_t runGain()
{
    Gain gain;
    return drive (gain, 0.05f, [&] (Random& r)
                  { gain.setGain (r.uniform (-2.0f, 2.0f)); });
}

// The two ranges overlap between -0.5 and 0.5, so the first limit can lie above the second, for
// example 0.4 and -0.3, and the sum pins down what comes out then too.
uint64_t runClip()
{
    Clip clip;
    return drive (clip, 0.05f, [&] (Random& r)
                  { clip.setClip (r.uniform (-2.0f, 0.5f), r.uniform (-0.5f, 2.0f)); });
}

uint64_t runLinear()
{
    Linear map;
    return drive (map, 0.05f, [&] (Random& r)
                  { map.setCoeffs (r.uniform (-2.0f, 2.0f), r.uniform (-1.0f, 1.0f)); });
}
}

TEST (OutputChecksums, EveryUnitKeepsItsOutputBitForBit)
{
#if ! defined(__x86_64__)
    // GTEST_SKIP returns from the test here, so on other targets the runs below are compiled but
    // not carried out.
    GTEST_SKIP() << "the sums were taken with the x86-64 mathematics library";
#endif

    // Stays in force for the whole table, so that all runs treat very small numbers alike; the
    // tail of a decay could otherwise end in other bits.
    const ScopedFlushToZero ftz;

    // Rows do not depend on their order, since each run builds its own units and generators from
    // fixed seeds.
    const UnitRun runs[] = {
        { "Gain", 0x54e9244f67edaf10ull, runGain },
        { "SmoothGain", 0xda64eba16466b921ull, runSmoothGain },
        { "ModGain, fixed", 0x50c2b65ddc03bbefull, runModGain<false> },
        { "ModGain, control input", 0x8f1f85890635ab7ull, runModGain<true> },
        { "Linear", 0x8f178141a4533feaull, runLinear },
        { "SmoothLinear", 0x73dab0185242d0aull, runSmoothLinear },
        { "BiQuad, fixed", 0x8b39297146283bafull, runBiQuad<false> },
        { "BiQuad, gain input", 0x2fd0e18193eac70eull, runBiQuad<true> },
        { "ResonantLowPass, fixed", 0x90b5084d43228a3dull, runResonantLowPass<false> },
        { "ResonantLowPass, cutoff input", 0x4977df0938292a4ull, runResonantLowPass<true> },
        { "ChamberlinHighPass, fixed", 0x2380e26adfdfb49eull, runChamberlin<ChamberlinHighPass, false> },
        { "ChamberlinHighPass, cutoff input", 0x1970195a44a0ccb6ull, runChamberlin<ChamberlinHighPass, true> },
        { "ChamberlinBandPass, fixed", 0x63f4cfb6a3aa0269ull, runChamberlin<ChamberlinBandPass, false> },
        { "ChamberlinBandPass, cutoff input", 0x40dc47ab86df2a9aull, runChamberlin<ChamberlinBandPass, true> },
        { "Envelope", 0x18dc03844e79835aull, runEnvelope<Envelope> },
        { "CubicEnv", 0x36576df42fb7e857ull, runEnvelope<CubicEnv> },
        { "Portamento", 0x7550fba880e4664full, runPortamento },
        { "Phaser", 0x8dc2276e33564bull, runPhaser },
        { "Limiter", 0x60b81bbb7f160bcull, runLimiter },
        { "LFO, fixed", 0xe8e24a11a16fb68aull, runModulator<LFO, false> },
        { "LFO, frequency input", 0x4d07a217f7b18824ull, runModulator<LFO, true> },
        { "Squarewave, frequency input", 0x788c7c67915c1b75ull, runModulator<Squarewave, true> },
        { "Mute", 0x1f7005830f02161dull, runMute },
        { "Clip", 0x3cc3c7c0a0fc5e5eull, runClip },
        { "ModDelay, fixed", 0x4d73a88f74aa2ed6ull, runModDelay<false> },
        { "ModDelay, delay input", 0xa3ad4206cd7cde90ull, runModDelay<true> },
        { "Octave", 0xa1431446302c0775ull, runOctave },
        { "Add", 0xfa56faa3b25b3full, []
          { return runCombiner<Add> (43); } },
        { "Mul", 0xdb91195b87c3ad82ull, []
          { return runCombiner<Mul> (47); } },
    };

    for (const auto& r : runs)
    {
        const uint64_t sum = r.run();
        // An expectation and not an assertion, so one mismatch does not hide the rows after it.
        // The sum is printed without leading zeros, which is why some values in the table have
        // fewer than 16 digits.
        EXPECT_EQ (sum, r.expected) << r.name << ": 0x" << std::hex << sum;
    }
}
