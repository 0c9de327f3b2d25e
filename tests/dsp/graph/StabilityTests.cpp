// Every unit driven at the extremes of its settings, and after non-finite input: the output must
// stay finite and bounded. Feedback loops get ten seconds of signal at 44.1 kHz.

#include "dsp/filters/BiQuad.h"
#include "dsp/filters/ChamberlinFilter.h"
#include "dsp/mapping/Gain.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/Mute.h"
#include "dsp/effects/Phaser.h"
#include "dsp/filters/ResonantLowPass.h"
#include "dsp/ResponseTestUtils.h"
#include "dsp/effects/SmoothBypass.h"
#include "dsp/effects/Tube.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
// Feeds noise, a sine and a constant signal through filters and effects at the ends of their
// settings and checks that the output stays finite and under a peak limit. The inputs are built
// once in signals and shared; drive pulls a unit block by block and keeps only a Verdict, which
// expectBounded turns into expectations. The last two tests take fresh units from a table of
// factories: one feeds them NaN and infinities and expects finite output after reset, the other
// expects the Phaser and the Limiter to keep their finite memory across a reset.
constexpr float kRate = 44100.0f;

/** Ten seconds at 44.1 kHz. */
constexpr int kLoopSamples = 441000;

/** One second, for units without a feedback loop. */
constexpr int kPlainSamples = 44100;

/** Far above any level a unit-amplitude input reaches at these settings: the strongest
    resonances stay near +65 dB. */
constexpr float kPeakBound = 1.0e5f;

/** The ends of the frequency law the voice maps its controls through, in Hz. */
constexpr float kLowestControlFrequency = 20.46f;
constexpr float kHighestControlFrequency = 20000.0f;

/** The signals the sweep drives units with. */
struct Signals
{
    std::vector<float> noise = makeNoise (kLoopSamples, 11);
    std::vector<float> sine1k = makeSine (1000.0, kRate, kLoopSamples);
    // The parentheses matter: with braces this would be a vector of two elements, 441000 and 1,
    // and not 441000 ones.
    std::vector<float> dc = std::vector<float> (kLoopSamples, 1.0f);
};

// The signals are built on the first call and live to the end of the program. Callers must keep
// the reference and not copy a signal, because signalName and the BiQuad test tell the signals
// apart by address.
const Signals& signals()
{
    static const Signals s;
    return s;
}

// Starts as a pass with a peak of 0. finite can only go from true to false, so a single bad sample
// decides it.
struct Verdict
{
    bool finite = true;
    float peak = 0.0f;
};

/** Pulls the unit over the input in blocks of 256 without keeping the output. */
Verdict drive (Processor& unit, const std::vector<float>& input, int samples)
{
    // The unit is left pointing at this local source, so it must get a new input before it is
    // processed again. No sampling rate is set here either; a test that needs a certain rate sets
    // it on the unit first.
    InputAdapter source;
    unit.setInput (&source);
    Verdict verdict;
    float block[256];

    for (int start = 0; start < samples; start += 256)
    {
        // The last block is shorter: 441000 samples make 1722 full blocks and one of 168. samples
        // must not exceed the size of the input, which is not checked.
        const int n = std::min (256, samples - start);
        source.setSource (input.data() + start, n);
        unit.process (block, n);

        for (int i = 0; i < n; ++i)
        {
            verdict.finite = verdict.finite && std::isfinite (block[i]);
            // A NaN never shows up in the peak, since std::max keeps its first argument when the
            // comparison with NaN is false. That is why finite is tracked separately; an infinity
            // shows up in both.
            verdict.peak = std::max (verdict.peak, std::abs (block[i]));
        }
    }

    return verdict;
}

// The label is the only hint to which combination failed, so callers put all their settings into
// it. Both checks run even if the first one fails.
void expectBounded (Processor& unit, const std::vector<float>& input, int samples, const std::string& what)
{
    const auto verdict = drive (unit, input, samples);
    EXPECT_TRUE (verdict.finite) << what;
    EXPECT_LT (verdict.peak, kPeakBound) << what;
}

// Compares addresses and not contents, so it works only for the vectors inside signals(); any
// other vector, even an equal copy, would be called the sine.
const char* signalName (const std::vector<float>& input)
{
    return &input == &signals().noise ? "noise" : (&input == &signals().dc ? "dc" : "sine 1 kHz");
}
}

TEST (Stability, ResonantLowPass_AtExtremeCutoffsAndResonances)
{
    ScopedFlushToZero ftz;

    // Besides the ends of the control range, the list goes below it with 0 and 1 and far beyond
    // half the sampling rate with 1.0e9.
    for (float cutoff : { 0.0f, 1.0f, kLowestControlFrequency, 1000.0f, kHighestControlFrequency, 1.0e9f })
        for (float resonance : { 0.0f, 1.0f })
            for (const auto* input : { &signals().noise, &signals().sine1k })
            {
                // A new filter for each combination, so that nothing left ringing from one case
                // can hide or cause a failure in the next.
                ResonantLowPass filter;
                filter.setCutOff (cutoff);
                filter.setResonance (resonance);

                std::ostringstream what;
                what << "cutoff " << cutoff << " resonance " << resonance << " " << signalName (*input);
                expectBounded (filter, *input, kLoopSamples, what.str());
            }
}

TEST (Stability, Chamberlin_AtExtremeCutoffsAndResonances)
{
    ScopedFlushToZero ftz;

    // kRate / 6 is 7350 Hz, where the textbook Chamberlin coefficient, 2 sin (pi f / rate),
    // reaches 1. The list tries cutoffs on both sides of it.
    for (bool highPass : { true, false })
        for (float cutoff : { 0.0f, 1.0f, 1000.0f, kRate / 6.0f, 1.0e9f })
            for (float resonance : { 0.0f, 1.0f })
                for (const auto* input : { &signals().noise, &signals().sine1k })
                {
                    ChamberlinHighPass hp;
                    ChamberlinBandPass bp;
                    // The cast gives both branches of the conditional a common type, as the two
                    // filters are separate classes. The result is a reference to one of the two
                    // objects, so nothing is copied or sliced.
                    ChamberlinFilter& filter = highPass ? (ChamberlinFilter&) hp : bp;
                    filter.setCutOff (cutoff);
                    filter.setResonance (resonance);

                    std::ostringstream what;
                    what << (highPass ? "high-pass" : "band-pass") << " cutoff " << cutoff << " resonance "
                         << resonance << " " << signalName (*input);
                    expectBounded (filter, *input, kLoopSamples, what.str());
                }
}

TEST (Stability, BiQuad_EveryTypeAtExtremeFrequencyQGainAndRate)
{
    ScopedFlushToZero ftz;

    for (float rate : { 44100.0f, 96000.0f, 192000.0f })
        for (int type = 0; type < 7; ++type)
            for (float frequency : { 0.0f, kLowestControlFrequency, 1000.0f, kHighestControlFrequency })
                for (float q : { 0.0f, 1.0f })
                    for (float gain : { -50.0f, 50.0f })
                    {
                        // The gain only shapes the peak and shelf types.
                        if (type < BiQuad::peakEQ && gain < 0.0f)
                            continue;

                        // The sine was made for 44.1 kHz and lies at 1 kHz, so only at this rate
                        // and frequency does it hit the filter's own frequency. Elsewhere noise
                        // alone is run, which also keeps this large sweep shorter. Comparing
                        // floats for equality works because both values come straight from the
                        // lists.
                        const bool atCorner = rate == kRate && frequency == 1000.0f;

                        for (const auto* input : { &signals().noise, &signals().sine1k })
                        {
                            if (input == &signals().sine1k && ! atCorner)
                                continue;

                            BiQuad filter;
                            // Set on the unit itself, because drive leaves the rate alone and
                            // would otherwise run all three rates alike.
                            filter.setSamplingRate (rate);
                            filter.setType (type);
                            filter.setFrequency (frequency);
                            filter.setQ (q);
                            filter.setGain (gain);

                            std::ostringstream what;
                            what << "rate " << rate << " type " << type << " frequency " << frequency << " Q " << q
                                 << " gain " << gain << " " << signalName (*input);
                            expectBounded (filter, *input, kLoopSamples, what.str());
                        }
                    }
}

TEST (Stability, Phaser_AtExtremeFeedbackRangesAndRates)
{
    ScopedFlushToZero ftz;
    // The full range, the same range with its ends swapped, and a range of zero width at either
    // end.
    const std::pair<float, float> ranges[] = {
        { kLowestControlFrequency, kHighestControlFrequency },
        { kHighestControlFrequency, kLowestControlFrequency },
        { kLowestControlFrequency, kLowestControlFrequency },
        { kHighestControlFrequency, kHighestControlFrequency },
    };

    for (float feedback : { 0.0f, 1.0f, -1.0f })
        for (const auto& range : ranges)
            for (float rate : { 0.0f, 1.0f })
                for (const auto* input : { &signals().noise, &signals().dc })
                {
                    Phaser phaser;
                    phaser.setFeedback (feedback);
                    phaser.setRange (range.first, range.second);
                    phaser.setRate (rate);

                    std::ostringstream what;
                    what << "feedback " << feedback << " range " << range.first << ".." << range.second << " rate "
                         << rate << " " << signalName (*input);
                    expectBounded (phaser, *input, kLoopSamples, what.str());
                }
}

TEST (Stability, BypassedPhaser_AtEveryBypassLevel)
{
    ScopedFlushToZero ftz;

    for (float level : { 0.0f, 0.5f, 1.0f })
    {
        Phaser phaser;
        phaser.setFeedback (1.0f);
        SmoothBypass bypass;
        InputAdapter source;
        bypass.setInput (&source);
        // The same unit is passed twice because it is both the first and the last of a chain of
        // one.
        bypass.setBypassChain (&phaser, &phaser);
        bypass.setBypassLevel (level);

        expectBounded (bypass, signals().dc, kLoopSamples, "bypass level " + std::to_string (level));
    }
}

TEST (Stability, LimiterAndTube_AtExtremeSettingsAndLevels)
{
    ScopedFlushToZero ftz;

    for (float scale : { 1.0f, 64.0f, 1.0e6f })
    {
        // Scaling needs a copy, as the shared signals are const and serve the other tests too. One
        // second is enough for these units.
        std::vector<float> loud (signals().noise.begin(), signals().noise.begin() + kPlainSamples);

        for (auto& sample : loud)
            sample *= scale;

        for (float attack : { 0.0f, 10.0f })
            for (float release : { 0.0f, 50.0f })
                for (float limit : { 0.0f, 0.5f, 1.0f })
                {
                    Limiter limiter;
                    limiter.setAttack (attack);
                    limiter.setRelease (release);
                    limiter.setLimit (limit);

                    // Calls drive directly, since the limit in expectBounded is 1.0e5 and the
                    // input itself reaches up to 1.0e6 at the largest scale.
                    const auto verdict = drive (limiter, loud, kPlainSamples);
                    EXPECT_TRUE (verdict.finite) << "limiter " << attack << "/" << release << "/" << limit;
                    // The noise stays within 1 before scaling, so scale is the highest peak the
                    // input can have: with a scale of 64 the output may not pass 64.
                    EXPECT_LE (verdict.peak, scale) << "a limiter never raises the level";
                }

        Tube tube;
        const auto verdict = drive (tube, loud, kPlainSamples);
        EXPECT_TRUE (verdict.finite) << "tube at input scale " << scale;
        // Unlike the limiter's bound, this one does not grow with the input: it is 1 even at a
        // scale of 1.0e6.
        EXPECT_LE (verdict.peak, 1.0f) << "the shaper's ceiling";
    }
}

//==============================================================================
namespace
{
/** A unit with everything it needs to run, for the recovery table. */
struct RecoveryCase
{
    const char* name;
    // A factory and not a finished unit, so that each test starts from untouched state and can
    // build two equal units side by side.
    std::function<std::shared_ptr<Processor>()> make;
};

// Wraps a setup function into a factory. setup is captured by value because the table keeps the
// factory long after the temporary lambda passed in has gone.
template <typename UnitType, typename Setup>
std::function<std::shared_ptr<Processor>()> maker (Setup setup)
{
    return [setup]
    {
        auto unit = std::make_shared<UnitType>();
        setup (*unit);
        // The explicit conversion gives the lambda the return type the table expects. The shared
        // pointer still remembers how to destroy a UnitType.
        return std::shared_ptr<Processor> (unit);
    };
}

/** A bypass half-way between dry and a gain chain. */
struct HalfBypass : public SmoothBypass
{
    // The chain is a member, so it lives as long as the bypass that points to it and one object is
    // all the factory has to return. Because of that inner pointer the object must not be copied;
    // make_shared builds it in place.
    HalfBypass()
    {
        chain.setGain (0.5f);
        setBypassChain (&chain, &chain);
        setBypassLevel (0.5f);
    }

    Gain chain;
};

// Order matters: the last test picks the Phaser and the Limiter by their positions, 5 and 6, so
// new rows belong at the end.
const RecoveryCase recoveryCases[] = {
    { "ResonantLowPass", maker<ResonantLowPass> ([] (ResonantLowPass& f)
                                                 { f.setCutOff (1000.0f); f.setResonance (1.0f); }) },
    { "ChamberlinHighPass", maker<ChamberlinHighPass> ([] (ChamberlinHighPass& f)
                                                       { f.setCutOff (1000.0f); f.setResonance (1.0f); }) },
    { "ChamberlinBandPass", maker<ChamberlinBandPass> ([] (ChamberlinBandPass& f)
                                                       { f.setCutOff (1000.0f); f.setResonance (0.75f); }) },
    { "BiQuad low pass", maker<BiQuad> ([] (BiQuad& f)
                                        { f.setType (BiQuad::lowPass); f.setFrequency (1000.0f); f.setQ (1.0f); }) },
    { "BiQuad peak", maker<BiQuad> ([] (BiQuad& f)
                                    { f.setFrequency (1000.0f); f.setGain (12.0f); }) },
    { "Phaser", maker<Phaser> ([] (Phaser& p)
                               { p.setFeedback (1.0f); }) },
    { "Limiter", maker<Limiter> ([] (Limiter& l)
                                 { l.setAttack (10.0f); l.setRelease (50.0f); l.setLimit (0.5f); }) },
    { "Tube", maker<Tube> ([] (Tube&) {}) },
    { "SmoothBypass", maker<HalfBypass> ([] (HalfBypass&) {}) },
    { "Mute fading", maker<Mute> ([] (Mute& m)
                                  { m.setMute (true); }) },
};
}

TEST (Stability, Reset_RecoversFromNonFiniteInput)
{
    ScopedFlushToZero ftz;
    auto poisoned = makeNoise (1024, 5);
    // The bad values sit mid-signal with ordinary noise around them. The two infinities of
    // opposite sign are neighbours, so a unit that adds successive samples also makes a NaN of its
    // own.
    poisoned[300] = std::numeric_limits<float>::quiet_NaN();
    poisoned[700] = std::numeric_limits<float>::infinity();
    poisoned[701] = -std::numeric_limits<float>::infinity();

    for (const auto& c : recoveryCases)
    {
        auto unit = c.make();
        Rig rig (*unit);
        rig.run (makeNoise (1024, 4));
        rig.run (poisoned);
        unit->reset();

        // Only finiteness is asked for here, over one second of new noise. A single NaN left in a
        // feedback path would keep coming back and be caught.
        EXPECT_TRUE (allFinite (rig.run (makeNoise (kPlainSamples, 6)))) << c.name;
    }
}

TEST (Stability, Reset_KeepsTheFiniteStateOfPhaserAndLimiter)
{
    // Their memory runs freely across resets; only a non-finite value is cleared.
    ScopedFlushToZero ftz;
    const auto first = makeNoise (4096, 9);
    const auto second = makeNoise (4096, 10);

    // The list holds copies of the two rows, which live until the loop ends.
    for (const auto& c : { recoveryCases[5], recoveryCases[6] })
    {
        auto resetUnit = c.make();
        auto plainUnit = c.make();
        Rig resetRig (*resetUnit);
        Rig plainRig (*plainUnit);

        resetRig.run (first);
        plainRig.run (first);
        // Only one of the two equal units is reset. Both have seen the same noise, so the next
        // outputs match exactly only if reset left the finite memory alone.
        resetUnit->reset();

        EXPECT_EQ (resetRig.run (second), plainRig.run (second)) << c.name;
    }

    Limiter limiter;
    limiter.setAttack (10.0f);
    Rig rig (limiter);
    rig.run (first);
    // Checks the same rule on the stored level itself, where a change would show even if it never
    // reached the output.
    const float level = limiter.getLevel();
    limiter.reset();
    EXPECT_EQ (limiter.getLevel(), level);
}
