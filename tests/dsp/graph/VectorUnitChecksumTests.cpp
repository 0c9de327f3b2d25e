// Long runs of the kit's vectorised units (the drive chain with its resamplers and shaper, the
// logarithm, the unison oscillator and its wavetable set) summed into checksums of every output
// sample's bits. The expected sums were taken from the units before their vector code was
// rewritten: any change of kernel or instruction set must keep every sample bit for bit. The same
// sums hold on arm64: these units use no mathematics-library function whose last bit differs there.

#include "dsp/DspTestUtils.h"
#include "dsp/effects/Tube.h"
#include "dsp/filters/BiQuad.h"
#include "dsp/graph/InputAdapter.h"
#include "dsp/mapping/Log.h"
#include "dsp/oscillators/MultiOscillator.h"
#include "dsp/oscillators/WavetableManager.h"
#include "dsp/resampling/HiirDownsampler.h"
#include "dsp/resampling/HiirUpsampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace SPKit;
using namespace SPKitTest;

namespace
{
constexpr float kRate = 48000.0f;

using Random = SPKitTest::SeededRandom;

using Checksum = SPKitTest::SampleChecksum;

/** One channel of the drive as the voice links it, fed with noise at levels from silence to far
    into the shaper's ceiling, in random blocks; the chain is cleared now and then. */
uint64_t runDriveChain()
{
    Random random (3);
    InputAdapter source;
    BiQuad preFilter;
    HiirUpsampler up;
    Tube tube;
    HiirDownsampler down;

    preFilter.setInput (&source);
    up.setInput (&preFilter);
    tube.setInput (&up);
    down.setInput (&tube);
    down.setSamplingRate (kRate);
    preFilter.setType (BiQuad::lowPass);
    preFilter.setFrequency (0.4f * kRate);

    std::vector<float> in ((size_t) kMaxBlockSize), out ((size_t) kMaxBlockSize);
    Checksum sum;
    float level = 1.0f;

    for (int block = 0; block < 3000; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        if (random.below (50) == 0)
            level = random.uniform (0.0f, 1.0f) < 0.2f ? 0.0f : random.uniform (0.0f, 64.0f);

        if (random.below (200) == 0)
        {
            up.reset();
            down.reset();
        }

        for (int i = 0; i < n; ++i)
            in[(size_t) i] = level * random.uniform (-1.0f, 1.0f);

        source.setSource (in.data(), n);
        down.process (out.data(), n);
        sum.add (out.data(), n);
    }

    return sum.value;
}

uint64_t runLog()
{
    Random random (5);
    InputAdapter source;
    Log log;
    log.setInput (&source);

    std::vector<float> in ((size_t) kMaxBlockSize), out ((size_t) kMaxBlockSize);
    Checksum sum;

    for (int block = 0; block < 2000; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        for (int i = 0; i < n; ++i)
            in[(size_t) i] = random.uniform (1.0e-6f, 1.0f) * random.uniform (0.0f, 1000.0f);

        source.setSource (in.data(), n);
        log.process (out.data(), n);
        sum.add (out.data(), n);
    }

    return sum.value;
}

/** The unison oscillator with random settings changed between random blocks, both channels. */
uint64_t runMultiOscillator()
{
    Random random (9);
    MultiOscillator osc;
    osc.setWavetable (Halvorn::wavetableManager.getWavetable());
    osc.setSamplingRate (kRate);

    std::vector<float> left ((size_t) kMaxBlockSize), right ((size_t) kMaxBlockSize);
    Checksum sum;

    for (int block = 0; block < 3000; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        switch (random.below (12))
        {
            case 0:
                osc.setFrequency (random.uniform (20.0f, 12000.0f));
                break;
            case 1:
                osc.setDetune (random.uniform (0.0f, 0.05f));
                break;
            case 2:
                osc.setMultiSpread (random.uniform (0.0f, 1.0f));
                break;
            case 3:
                osc.setLfoLevel (random.uniform (0.0f, 1.0f));
                break;
            case 4:
                osc.setLfoSpread (random.uniform (0.0f, 1.0f));
                break;
            case 5:
                osc.setLfoRate (random.uniform (0.0f, 2.0f));
                break;
            case 6:
                osc.setOddOvertoneLevel (random.uniform (0.0f, 1.0f));
                break;
            case 7:
                osc.setEvenOvertoneLevel (random.uniform (0.0f, 1.0f));
                break;
            case 8:
                osc.setMultiLevel (random.uniform (0.0f, 1.0f));
                break;
            case 9:
                osc.setShape (random.uniform (0.0f, 1.0f));
                break;
            default:
                break;
        }

        osc.process (left.data(), n);
        osc.process (right.data(), n);
        sum.add (left.data(), n);
        sum.add (right.data(), n);
    }

    return sum.value;
}

/** The unison oscillator steered by a pitch input that mostly holds and sometimes jumps (so that
    it glides over a few control steps), with level changes that let the smoothers settle, the
    phases lock, and the pitch cross into the silent top level. */
uint64_t runMultiOscillatorWithPitchInput()
{
    Random random (11);
    ConstantSource pitch (440.0f);
    MultiOscillator osc;
    osc.setWavetable (Halvorn::wavetableManager.getWavetable());
    osc.setFrequencyInput (&pitch);
    osc.setSamplingRate (kRate);

    std::vector<float> left ((size_t) kMaxBlockSize), right ((size_t) kMaxBlockSize);
    Checksum sum;

    for (int block = 0; block < 3000; ++block)
    {
        const int n = 1 + random.below (kMaxBlockSize);

        switch (random.below (40))
        {
            case 0:
            case 1:
                pitch.value = random.uniform (30.0f, 2000.0f);
                break;
            case 2:
                pitch.value = random.uniform (10000.0f, 16000.0f);
                break;
            case 3:
                osc.setDetune (random.below (2) == 0 ? 0.0f : random.uniform (0.0f, 0.02f));
                break;
            case 4:
                osc.setLfoLevel (random.below (2) == 0 ? 0.0f : random.uniform (0.0f, 1.0f));
                break;
            case 5:
                osc.setShape (random.uniform (0.0f, 1.0f));
                break;
            case 6:
                osc.setMultiSpread (random.uniform (0.0f, 1.0f));
                break;
            default:
                break;
        }

        // Levels move seldom, so that their smoothing settles between the moves.
        if (random.below (300) == 0)
            osc.setFundamentalLevel (random.below (2) == 0 ? 0.0f : 1.0f);

        if (random.below (300) == 0)
            osc.setEvenOvertoneLevel (random.below (2) == 0 ? 0.0f : random.uniform (0.0f, 1.0f));

        osc.process (left.data(), n);
        osc.process (right.data(), n);
        sum.add (left.data(), n);
        sum.add (right.data(), n);
    }

    return sum.value;
}

uint64_t runWavetableSet()
{
    const Wavetable set = Halvorn::wavetableManager.getWavetable();
    Checksum sum;

    for (int level = 0; level < set.getNumTables(); ++level)
    {
        sum.add (set.getOddTable()[level], set.getWavetableSize());
        sum.add (set.getEvenTable()[level], set.getWavetableSize());
    }

    return sum.value;
}

struct UnitRun
{
    const char* name;
    uint64_t expected;
    uint64_t (*run)();
};
} // namespace

TEST (OutputChecksums, VectorisedUnitsKeepTheirOutputBitForBit)
{
    const ScopedFlushToZero ftz;

    const UnitRun runs[] = {
        { "Drive chain", 0x18700703c681c0a5ull, runDriveChain },
        { "Log", 0x57afb654989d79ceull, runLog },
        { "MultiOscillator", 0xe867073d5a8323cull, runMultiOscillator },
        { "MultiOscillator, pitch input", 0x95b6bab6eae17447ull, runMultiOscillatorWithPitchInput },
        { "Wavetable set", 0xf9052768987771c4ull, runWavetableSet },
    };

    for (const auto& r : runs)
    {
        const uint64_t sum = r.run();
        EXPECT_EQ (sum, r.expected) << r.name << ": 0x" << std::hex << sum;
    }
}
