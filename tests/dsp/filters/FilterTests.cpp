/*
 * Tests three filter families, first for what they share and then for their own response, limits
 * and stability. The shared tests go through the FilterKind table, which builds a filter with
 * fixed settings, and compare the output of two instances for exact equality. The response tests
 * measure the gain of a sine in decibels against values worked out from each filter's formula. The
 * stability tests drive a filter at its sharpest setting or an extreme frequency and bound the
 * peak of its output. Rig runs the samples through a filter and keeps the filter's memory between
 * runs, so a test that needs a clean start resets the filter or makes a new one.
 */
#include "dsp/filters/BiQuad.h"
#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/ResponseTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
// Tests that set no rate of their own base their expected numbers on this one.
constexpr float kRate = 44100.0f;

/** One filter family behind a common face, for the behaviours all three share. */
struct FilterKind
{
    const char* name;
    // Each call gives a new filter with the same settings and empty memory, so two results can be
    // compared sample by sample.
    std::function<std::unique_ptr<Controlled>()> make;
    // Does by hand what the control input does: it sets the cutoff, or for BiQuad the gain. The
    // cast throws if an entry is paired with a filter of another family.
    std::function<void (Controlled&, float)> applyControl;
    float controlValue;
};

const FilterKind filterKinds[] = {
    { "ResonantLowPass",
      []
      {
          auto f = std::make_unique<ResonantLowPass>();
          f->setCutOff (3000.0f);
          f->setResonance (0.6f);
          return std::unique_ptr<Controlled> (std::move (f));
      },
      [] (Controlled& c, float v)
      { dynamic_cast<ResonantLowPass&> (c).setCutOff (v); },
      2000.0f },
    { "ChamberlinHighPass",
      []
      {
          auto f = std::make_unique<ChamberlinHighPass>();
          f->setCutOff (800.0f);
          f->setResonance (0.5f);
          return std::unique_ptr<Controlled> (std::move (f));
      },
      [] (Controlled& c, float v)
      { dynamic_cast<ChamberlinFilter&> (c).setCutOff (v); },
      2000.0f },
    { "ChamberlinBandPass",
      []
      {
          auto f = std::make_unique<ChamberlinBandPass>();
          f->setCutOff (800.0f);
          f->setResonance (0.5f);
          return std::unique_ptr<Controlled> (std::move (f));
      },
      [] (Controlled& c, float v)
      { dynamic_cast<ChamberlinFilter&> (c).setCutOff (v); },
      2000.0f },
    { "BiQuad",
      []
      {
          auto f = std::make_unique<BiQuad>();
          // The control input of this entry drives the gain, so the type has to be one whose
          // response depends on gain.
          f->setType (BiQuad::highShelf);
          f->setFrequency (1500.0f);
          f->setQ (0.3f);
          return std::unique_ptr<Controlled> (std::move (f));
      },
      [] (Controlled& c, float v)
      { dynamic_cast<BiQuad&> (c).setGain (v); },
      9.0f },
};
}

TEST (Filters, ControlInput_AppliesAtTheFirstSampleThenEveryEighth)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (64);

    for (const auto& kind : filterKinds)
    {
        auto controlled = kind.make();
        ConstantSource control (kind.controlValue);
        controlled->setControlInput (&control);
        Rig rig (*controlled);
        const auto out = rig.run (noise, 16);

        // The same filter set by hand: the control ramp starts from 0, so sample 0 applies 0 and
        // sample 8 the producer's value; later control samples repeat it.
        auto manual = kind.make();
        Rig manualRig (*manual);
        std::vector<float> expected;

        // One sample per run, so a setting can be changed between any two samples.
        for (size_t i = 0; i < noise.size(); ++i)
        {
            if (i == 0)
                kind.applyControl (*manual, 0.0f);
            else if (i == 8)
                kind.applyControl (*manual, kind.controlValue);

            expected.push_back (manualRig.run ({ noise[i] })[0]);
        }

        // Exact equality also fixes the timing: a control value applied one sample early or late
        // would change the output.
        EXPECT_EQ (out, expected) << kind.name;
    }
}

TEST (Filters, Reset_ClearsSignalMemoryButKeepsSettings)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (512, 7);
    const auto next = makeNoise (256, 8);

    for (const auto& kind : filterKinds)
    {
        auto used = kind.make();
        Rig usedRig (*used);
        // Fills the filter's memory with noise before the reset. A reset that left some of it, or
        // that dropped a setting, would make the output differ from that of the fresh filter.
        usedRig.run (noise);
        used->reset();

        auto fresh = kind.make();
        Rig freshRig (*fresh);

        EXPECT_EQ (usedRig.run (next), freshRig.run (next)) << kind.name;
    }
}

TEST (Filters, RateChange_RecomputesCoefficientsFromStoredSettings)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (1024, 3);

    for (const auto& kind : filterKinds)
    {
        auto changed = kind.make();
        changed->setSamplingRate (96000.0f);

        // Set up at the new rate from the start: the same settings give the same coefficients.
        auto direct = kind.make();
        direct->setSamplingRate (96000.0f);
        direct->reset();

        Rig changedRig (*changed);
        Rig directRig (*direct);
        EXPECT_EQ (changedRig.run (noise), directRig.run (noise)) << kind.name;
    }
}

TEST (ResonantLowPass, OutputsSilenceUntilTheCutoffIsSet)
{
    ResonantLowPass filter;
    Rig rig (filter);
    // No setting has been made, so noise at the input must give exact zeros, not just a quiet
    // output.
    EXPECT_EQ (peak (rig.run (makeNoise (512))), 0.0f);
}

TEST (ResonantLowPass, MagnitudeResponse_FlatPassbandAndFinitePeakAtFullResonance)
{
    struct Case
    {
        float resonance;
        double hz;
        // The response must fall between the two bounds. For the peak at full resonance they allow
        // 20 to 40 dB, a gain of 10 to 100.
        double minDb;
        double maxDb;
    };

    // Cutoff 2 kHz.
    const Case cases[] = {
        { 0.0f, 100.0, -0.1, 0.1 },   // unity in the passband
        { 0.0f, 2000.0, -6.0, -3.0 }, // two gentle stages at the cutoff
        { 0.0f, 10000.0, -30.0, -20.0 },
        { 1.0f, 100.0, -0.1, 0.1 },   // resonance leaves the passband alone
        { 1.0f, 2000.0, 20.0, 40.0 }, // a strong but finite peak: the loop stays stable
        { 1.0f, 10000.0, -30.0, -20.0 },
    };

    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        ResonantLowPass filter;
        filter.setCutOff (2000.0f);
        filter.setResonance (c.resonance);
        Rig rig (filter);
        const double db = rig.gainDb (c.hz, 2.0);

        EXPECT_GE (db, c.minDb) << "resonance " << c.resonance << " at " << c.hz;
        EXPECT_LE (db, c.maxDb) << "resonance " << c.resonance << " at " << c.hz;
    }
}

TEST (ResonantLowPass, CutoffAboveAbout0_155TimesTheRateActsAsTheLimit)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (2048);

    auto runAt = [&noise] (float hz)
    {
        // A new filter for each run, so the outputs can differ through the cutoff alone.
        ResonantLowPass filter;
        filter.setCutOff (hz);
        filter.setResonance (0.5f);
        Rig rig (filter);
        return rig.run (noise);
    };

    // The limit is about 6800 Hz at this rate. 8820 and 19845 Hz both lie above it and must sound
    // alike to the last bit.
    EXPECT_EQ (runAt (0.2f * kRate), runAt (0.45f * kRate));
    // 4410 Hz lies below the limit, so it must still make a difference; without this check a
    // filter that ignored its cutoff would pass.
    EXPECT_NE (runAt (0.1f * kRate), runAt (0.2f * kRate));
}

TEST (Chamberlin, MagnitudeResponse_FollowsTheDampingLaw)
{
    struct Case
    {
        bool highPass;
        float resonance;
        double hz;
        // For resonance 0.75 the damping is 1 - 0.866 = 0.134 and the gain 1 / 0.134 = 7.46, which
        // is 17.46 dB. 125 Hz is three octaves below the cutoff, hence 3 * 12 = 36 dB down for the
        // high-pass and 3 * 6 = 18 dB for the band-pass.
        double expectedDb;
        double toleranceDb;
    };

    // Cutoff 1 kHz. At the cutoff both outputs have gain 1 / damping, damping = 1 - sqrt (resonance).
    const Case cases[] = {
        { true, 0.0f, 1000.0, 0.0, 0.01 },
        { false, 0.0f, 1000.0, 0.0, 0.01 },
        { true, 0.75f, 1000.0, 17.46, 0.05 },
        { false, 0.75f, 1000.0, 17.46, 0.05 },
        { true, 0.0f, 125.0, -36.0, 0.5 },  // 12 dB per octave below the cutoff
        { true, 0.0f, 8000.0, 0.7, 0.5 },   // passes the highs
        { false, 0.0f, 125.0, -18.0, 0.5 }, // 6 dB per octave on both sides
    };

    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        ChamberlinHighPass highPass;
        ChamberlinBandPass bandPass;
        // The cast gives both branches of the conditional the common base type.
        ChamberlinFilter& filter = c.highPass ? (ChamberlinFilter&) highPass : bandPass;
        filter.setCutOff (1000.0f);
        filter.setResonance (c.resonance);
        Rig rig (filter);

        EXPECT_NEAR (rig.gainDb (c.hz), c.expectedDb, c.toleranceDb)
            << (c.highPass ? "high-pass" : "band-pass") << " resonance " << c.resonance << " at " << c.hz;
    }
}

TEST (Chamberlin, CutoffIsKeptBetween1HzAndASixthOfTheRate)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (2048);

    auto runAt = [&noise] (float hz)
    {
        ChamberlinHighPass filter;
        filter.setCutOff (hz);
        Rig rig (filter);
        return rig.run (noise);
    };

    // 0.25 Hz and the negative cutoff are both raised to 1 Hz.
    EXPECT_EQ (runAt (0.25f), runAt (1.0f));
    EXPECT_EQ (runAt (-100.0f), runAt (1.0f));
    // A sixth of 44100 Hz is 7350 Hz. The comparison with 5000 Hz shows that cutoffs below it
    // still count.
    EXPECT_EQ (runAt (20000.0f), runAt (kRate / 6.0f));
    EXPECT_NE (runAt (5000.0f), runAt (kRate / 6.0f));
}

TEST (Chamberlin, StaysStableWhenTheRateDropsBelowTheStoredCutoff)
{
    // A cutoff stored at a sixth of 44.1 kHz lies at a third of 22.05 kHz, where the plain
    // coefficient (2 sin 60 degrees) would make the integrators run away.
    ScopedFlushToZero ftz;
    ChamberlinHighPass filter;
    filter.setCutOff (kRate / 6.0f);
    // The order matters: set after the rate, the cutoff would be limited to 22050 / 6 = 3675 Hz
    // and the case would not arise.
    filter.setSamplingRate (22050.0f);
    Rig rig (filter);

    const auto out = rig.run (makeNoise (22050));
    EXPECT_TRUE (allFinite (out));
    EXPECT_LT (peak (out), 10.0f);
}

TEST (Chamberlin, FullResonanceRingsAtTheCutoffButStaysBounded)
{
    ScopedFlushToZero ftz;

    for (bool highPass : { true, false })
    {
        ChamberlinHighPass hp;
        ChamberlinBandPass bp;
        ChamberlinFilter& filter = highPass ? (ChamberlinFilter&) hp : bp;
        filter.setCutOff (1000.0f);
        // By the law 1 - sqrt (resonance) the damping would be 0 and the gain at the cutoff
        // without limit. The bounds below ask for a small damping that remains: a peak above 100
        // but under 1100.
        filter.setResonance (1.0f);
        Rig rig (filter);

        // Ten seconds exactly at the cutoff: an undamped loop would keep growing.
        const auto out = rig.run (makeSine (1000.0, kRate, 441000));
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (peak (out), 100.0f) << "resonance 1 must still ring strongly";
        EXPECT_LT (peak (out), 1100.0f);
    }
}

TEST (BiQuad, MagnitudeResponse_MatchesTheCookbookLaws)
{
    struct Case
    {
        const char* what;
        int type;
        // A shelf has half its gain in decibels at its corner, so 6 dB gives 3 dB at 1000 Hz.
        float gainDb;
        // A higher value is narrower, as the bandwidth is 1 - q octaves. For the low-pass at its
        // corner, q = 0 gives 1 / (2 sinh (0.348)) = 1.41 or 2.98 dB, and q = 0.9 gives 1 / (2
        // sinh (0.0348)) = 14.4 or 23.15 dB.
        float q;
        double hz;
        double expectedDb;
        // The notch has a tolerance of 140 dB around -200, so a reading from -340 to -60 dB
        // passes: its depth at the centre depends on rounding alone.
        double toleranceDb;
    };

    // Frequency 1 kHz. The low-pass and high-pass reach 1 / (2 sinh (ln2 / 2 * bw * w0 / sin w0))
    // at their corner, bw = 1 - Q octaves.
    const Case cases[] = {
        { "peak +12 at f0", BiQuad::peakEQ, 12.0f, 0.0f, 1000.0, 12.0, 0.01 },
        { "peak -12 at f0", BiQuad::peakEQ, -12.0f, 0.5f, 1000.0, -12.0, 0.01 },
        { "peak far away", BiQuad::peakEQ, 12.0f, 0.5f, 10000.0, 0.0, 0.05 },
        { "low shelf bottom", BiQuad::lowShelf, 6.0f, 0.0f, 20.0, 6.0, 0.01 },
        { "low shelf at f0", BiQuad::lowShelf, 6.0f, 0.0f, 1000.0, 3.0, 0.01 },
        { "low shelf top", BiQuad::lowShelf, 6.0f, 0.0f, 15000.0, 0.0, 0.01 },
        { "high shelf top", BiQuad::highShelf, 6.0f, 0.0f, 20000.0, 6.0, 0.01 },
        { "high shelf at f0", BiQuad::highShelf, 6.0f, 0.7f, 1000.0, 3.0, 0.01 },
        { "band pass at f0", BiQuad::bandPass, 0.0f, 0.0f, 1000.0, 0.0, 0.01 },
        { "band pass octave up", BiQuad::bandPass, 0.0f, 0.0f, 2000.0, -7.4, 0.2 },
        { "notch at f0", BiQuad::notch, 0.0f, 0.0f, 1000.0, -200.0, 140.0 },
        { "low pass at f0, Q 0", BiQuad::lowPass, 0.0f, 0.0f, 1000.0, 2.98, 0.02 },
        { "low pass at f0, Q 0.9", BiQuad::lowPass, 0.0f, 0.9f, 1000.0, 23.15, 0.05 },
        { "low pass stopband", BiQuad::lowPass, 0.0f, 0.0f, 8000.0, -38.0, 1.0 },
        { "high pass at f0, Q 0", BiQuad::highPass, 0.0f, 0.0f, 1000.0, 2.98, 0.02 },
        { "high pass stopband", BiQuad::highPass, 0.0f, 0.0f, 100.0, -40.0, 1.0 },
    };

    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        BiQuad filter;
        filter.setType (c.type);
        filter.setFrequency (1000.0f);
        filter.setGain (c.gainDb);
        filter.setQ (c.q);
        Rig rig (filter);

        EXPECT_NEAR (rig.gainDb (c.hz, 2.0), c.expectedDb, c.toleranceDb) << c.what;
    }
}

TEST (BiQuad, FrequencySmoothing_GlidesInStepsOfEightSamplesExceptAfterAReset)
{
    // A peak at 1 kHz moved to 2 kHz: smoothed, the frequency moves by one one-pole step at once
    // and one every eighth sample after; the step coefficient is that of 10 ms at an eighth of the rate.
    const float share = 1.0f - std::exp (-1.0f / (kRate / 8.0f * 0.01f));
    ConstantSource input (0.5f);
    BiQuad band;
    band.setInput (&input);
    band.setSamplingRate (kRate);
    band.setType (BiQuad::peakEQ);
    band.setGain (10.0f);
    // Smoothing is on before the first frequency is set, yet that one is not glided to: there is
    // no earlier frequency to start from.
    band.setFrequencySmoothing (0.01f);

    band.setFrequency (1000.0f);
    EXPECT_EQ (band.getFrequency(), 1000.0f) << "the first frequency is taken at once";

    band.setFrequency (2000.0f);
    // share is about 0.018, so the first step leads to about 1018 Hz. The same float operations in
    // the same order make the exact comparison possible.
    float expected = 1000.0f + (2000.0f - 1000.0f) * share;
    EXPECT_EQ (band.getFrequency(), expected);

    std::vector<float> block (20);
    band.process (block.data(), 7);
    EXPECT_EQ (band.getFrequency(), expected) << "no step within the first seven samples";
    // Seven samples and two more cross the eighth, so the count has to run on from one block to
    // the next.
    band.process (block.data(), 2);
    expected = expected + (2000.0f - expected) * share;
    EXPECT_EQ (band.getFrequency(), expected) << "a step on the eighth";

    // 8000 samples are 1000 steps, about 18 time constants. The rest is then near 1e-5 Hz, below
    // the float spacing at 2000, so the frequency must read exactly 2000.
    for (int i = 0; i < 400; ++i)
        band.process (block.data(), 20);

    EXPECT_EQ (band.getFrequency(), 2000.0f) << "settles on the frequency set";

    band.setFrequency (3000.0f);
    // Comes after a single step of the new glide, so it has nearly the whole way to 3000 Hz to
    // close.
    band.reset();
    EXPECT_EQ (band.getFrequency(), 3000.0f) << "a reset ends a glide on its frequency";
    band.setFrequency (500.0f);
    EXPECT_EQ (band.getFrequency(), 500.0f) << "and the next frequency is taken at once";
}

TEST (BiQuad, UnknownTypeHasUnitCoefficientsAndPassesTheSignal)
{
    ScopedFlushToZero ftz;
    const auto noise = makeNoise (4096);

    // The known types are 0 to 6; these are the first number past them, a negative one and a large
    // one.
    for (int type : { 7, -1, 1000 })
    {
        BiQuad filter;
        filter.setType (type);
        // An unknown type must ignore the gain, or the output would not follow the input.
        filter.setGain (12.0f);
        Rig rig (filter);
        const auto out = rig.run (noise);

        for (size_t i = 0; i < noise.size(); ++i)
            ASSERT_NEAR (out[i], noise[i], 1.0e-5f) << "type " << type << " sample " << i;
    }
}

TEST (BiQuad, FrequencyIsLimitedToFourTenthsOfTheRateWhenSet)
{
    BiQuad filter;
    filter.setFrequency (30000.0f);
    // 0.4 * 44100 = 17640 Hz.
    EXPECT_EQ (filter.getFrequency(), 0.4f * kRate);

    filter.setFrequency (5.0f);
    // There is no matching lower limit near here: 5 Hz is stored as it is.
    EXPECT_EQ (filter.getFrequency(), 5.0f);

    // A later, lower rate keeps the stored value ...
    filter.setFrequency (30000.0f);
    // The new rate is 35280 Hz, whose own limit would be 14112 Hz. The stored 17640 Hz stays,
    // since the limit acts when a frequency is set and not when the rate changes.
    filter.setSamplingRate (2.0f * 0.4f * kRate);
    EXPECT_EQ (filter.getFrequency(), 0.4f * kRate);

    // ... which now lies at exactly half the new rate; the filter still gives a finite output.
    ScopedFlushToZero ftz;
    filter.setType (BiQuad::peakEQ);
    filter.setGain (6.0f);
    // At half the rate sin w0 is practically 0, so a bandwidth term with w0 / sin w0 grows without
    // bound; this is the input that could turn the output infinite or NaN.
    Rig rig (filter);
    EXPECT_TRUE (allFinite (rig.run (makeNoise (4096))));
}

TEST (BiQuad, ZeroBandwidthLowAndHighPassRingButStayBounded)
{
    ScopedFlushToZero ftz;

    for (int type : { (int) BiQuad::lowPass, (int) BiQuad::highPass })
    {
        BiQuad filter;
        filter.setType (type);
        filter.setFrequency (1000.0f);
        // A bandwidth of 1 - 1 = 0 octaves makes the sinh in the corner gain 0 and the gain itself
        // infinite. The bounds below ask for strong ringing that still has an end.
        filter.setQ (1.0f);
        Rig rig (filter);

        // Ten seconds at the corner: poles on the unit circle would grow without bound.
        const auto out = rig.run (makeSine (1000.0, kRate, 441000));
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (peak (out), 100.0f) << "type " << type;
        EXPECT_LT (peak (out), 2000.0f) << "type " << type;
    }
}

TEST (BiQuad, ZeroBandwidthRingingDiesAwayOnceTheInputStops)
{
    struct Case
    {
        int type;
        float gainDb;
    };

    // Every type at the equaliser's narrowest setting, gains where the type uses them.
    const Case cases[] = {
        { BiQuad::lowPass, 0.0f },
        { BiQuad::highPass, 0.0f },
        { BiQuad::bandPass, 0.0f },
        { BiQuad::notch, 0.0f },
        { BiQuad::peakEQ, 12.0f },
        { BiQuad::peakEQ, -12.0f },
        { BiQuad::lowShelf, 12.0f },
        { BiQuad::highShelf, 12.0f },
    };

    constexpr double centre = 5000.0;
    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        BiQuad filter;
        filter.setType (c.type);
        filter.setFrequency ((float) centre);
        filter.setGain (c.gainDb);
        // Begins at half an octave, so the filter is already ringing with the sine when the
        // bandwidth is closed.
        filter.setQ (0.5f);
        Rig rig (filter);

        // A sine at the centre while the Q knob is turned to its end, then three seconds of silence.
        const auto sine = makeSine (centre, kRate, (int) (0.5f * kRate));
        // The 22050 samples hold exactly 2500 periods, so the second pass over the same sine goes
        // on without a break in phase.
        rig.run (sine);
        // Set on the running filter without a reset: the memory built up at the wider setting has
        // to die away at the narrowest one.
        filter.setQ (1.0f);
        auto in = sine;
        // The length is the total: the half second of sine stays at the front and three seconds of
        // zeros follow.
        in.resize ((size_t) (3.5f * kRate), 0.0f);
        const auto out = rig.run (in);

        const std::vector<float> lastTenth (out.end() - (int) (0.1f * kRate), out.end());
        EXPECT_TRUE (allFinite (out)) << "type " << c.type;
        // 1e-4 is -80 dB relative to full scale, reached within 2.9 seconds of silence.
        EXPECT_LT (peak (lastTenth), 1.0e-4f) << "type " << c.type << ", " << c.gainDb << " dB";
    }
}

TEST (BiQuad, ZeroOrNegativeFrequencyGivesAFiniteOutput)
{
    ScopedFlushToZero ftz;

    for (float hz : { 0.0f, -50.0f })
    {
        // Runs through all the known types by number.
        for (int type = 0; type < 7; ++type)
        {
            BiQuad filter;
            filter.setType (type);
            // At 0 Hz both w0 and sin w0 are 0, so their quotient is undefined unless the filter
            // keeps the frequency it computes with away from zero.
            filter.setFrequency (hz);
            filter.setGain (12.0f);
            Rig rig (filter);
            EXPECT_TRUE (allFinite (rig.run (makeNoise (44100)))) << hz << " Hz, type " << type;
        }
    }
}

TEST (BiQuad, LowCornersAtHighRatesStayStableAndKeepTheirShelf)
{
    // Rounded to single precision, these coefficients would put a pole outside the unit circle.
    struct Case
    {
        float rate;
        int type;
        // At 192000 Hz a corner of 20.46 Hz is an angle of just 0.00067 radians, so the poles sit
        // extremely close to the unit circle and small rounding errors count.
        float frequency;
        float gainDb;
    };

    const Case cases[] = {
        { 96000.0f, BiQuad::lowShelf, 20.46f, 50.0f },
        { 192000.0f, BiQuad::lowShelf, 20.46f, 50.0f },
        { 192000.0f, BiQuad::highShelf, 20.46f, -50.0f },
        { 96000.0f, BiQuad::highShelf, 3.0f, 50.0f },
    };

    ScopedFlushToZero ftz;

    for (const auto& c : cases)
    {
        BiQuad filter;
        filter.setSamplingRate (c.rate);
        filter.setType (c.type);
        filter.setFrequency (c.frequency);
        filter.setGain (c.gainDb);
        Rig rig (filter);

        // The shelf's two plateaus: its full gain at DC, none far above the corner (or the
        // reverse for the high shelf).
        const float dcGainDb = c.type == BiQuad::lowShelf ? c.gainDb : 0.0f;
        // Four seconds of a constant 1: once the filter has settled, its last output is the gain
        // at DC. A low shelf of 50 dB ends near 316.
        const auto settled = rig.run (std::vector<float> ((size_t) (4.0f * c.rate), 1.0f));
        EXPECT_TRUE (allFinite (settled));
        EXPECT_NEAR (toDecibels (settled.back()), dcGainDb, 0.1) << c.rate << " Hz rate, type " << c.type;

        // Clears the large settled DC value, which would otherwise decay into the sine measurement
        // that follows.
        filter.reset();
        // Far above the corner a low shelf is back at 50 - 50 = 0 dB, while the high shelf of -50
        // dB shows its full -50 - 0 = -50 dB.
        EXPECT_NEAR (rig.gainDb (2000.0, 0.5), c.gainDb - dcGainDb, 0.1) << c.rate << " Hz rate, type " << c.type;
    }
}
