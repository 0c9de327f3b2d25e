#include "dsp/DspTestUtils.h"
#include "dsp/resampling/HiirDownsampler.h"
#include "dsp/resampling/HiirUpsampler.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>

using namespace SPKit;
using namespace SPKitTest;

namespace
{

const int CHUNK = 256;            // the voice's largest chunk at the base rate
const double BASE_RATE = 44100.0; // base rate of every test here
const int SETTLE_CHUNKS = 40;     // about 0.23 s: far longer than the slowest stage's decay

/** Stands for the tube between the resamplers: passes the 16x signal through unchanged. */
class Wire : public Base
{
};

/** Runs chunks of the source through a unit and collects its output. */
std::vector<float> pull (Processor& unit, int numChunks, int chunkSize)
{
    std::vector<float> output ((size_t) (numChunks * chunkSize));

    for (int chunk = 0; chunk < numChunks; ++chunk)
        unit.process (output.data() + chunk * chunkSize, chunkSize);

    return output;
}

/** Complex amplitude of one frequency in a signal (rectangular window, so only exact for
    frequencies with a whole number of periods in the signal). */
std::complex<double> amplitudeAt (const float* signal, int n, double frequency, double rate)
{
    const std::complex<double> rotation = std::polar (1.0, -kTwoPi * frequency / rate);
    std::complex<double> phasor = 1.0, sum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        sum += (double) signal[i] * phasor;
        phasor *= rotation;
    }

    return 2.0 * sum / (double) n;
}

/** An upsampler and a downsampler joined through a wire, the way the voice runs its drive. */
struct RoundTrip
{
    RoundTrip (Processor& source)
    {
        up.setInput (&source);
        wire.setInput (&up);
        down.setInput (&wire);
        down.setSamplingRate ((float) BASE_RATE);
    }

    HiirUpsampler up;
    Wire wire;
    HiirDownsampler down;
};

}

TEST (HiirResampler, RatesFlowFromConsumerToProducer)
{
    HiirUpsampler up;
    HiirDownsampler down;
    EXPECT_EQ (up.getSamplingRate(), 44100.0f) << "an upsampler reports its input's rate";
    EXPECT_EQ (down.getSamplingRate(), 2756.25f) << "a downsampler reports its own rate";

    ConstantSource upInput, downInput;
    up.setInput (&upInput);
    down.setInput (&downInput);
    EXPECT_EQ (upInput.getSamplingRate(), 44100.0f);
    EXPECT_EQ (downInput.getSamplingRate(), 44100.0f);

    up.setSamplingRate (705600.0f);
    down.setSamplingRate (44100.0f);
    EXPECT_EQ (upInput.getSamplingRate(), 44100.0f);
    EXPECT_EQ (downInput.getSamplingRate(), 705600.0f);
    EXPECT_EQ (down.getSamplingRate(), 44100.0f);

    ConstantSource source;
    RoundTrip trip (source);
    trip.down.setSamplingRate (48000.0f);
    EXPECT_EQ (trip.wire.getSamplingRate(), 768000.0f);
    EXPECT_EQ (source.getSamplingRate(), 48000.0f);
}

TEST (HiirResampler, PullsSixteenTimesFewerOrMoreSamples)
{
    ConstantSource upInput, downInput;
    HiirUpsampler up;
    HiirDownsampler down;
    up.setInput (&upInput);
    down.setInput (&downInput);

    std::vector<float> buffer (4096);
    up.process (buffer.data(), 4096);
    up.process (buffer.data(), 16);
    down.process (buffer.data(), 256);
    down.process (buffer.data(), 0);

    EXPECT_EQ (upInput.pullSizes, (std::vector<int>{ 256, 1 }));
    EXPECT_EQ (downInput.pullSizes, (std::vector<int>{ 4096 }));
}

TEST (HiirResampler, DcPassesAtUnity)
{
    ScopedFlushToZero ftz;
    ConstantSource source (0.5f);
    RoundTrip trip (source);

    const auto output = pull (trip.down, SETTLE_CHUNKS, CHUNK);

    for (int i = (SETTLE_CHUNKS - 1) * CHUNK; i < (int) output.size(); ++i)
        ASSERT_NEAR (output[(size_t) i], 0.5f, 1.0e-6f) << "sample " << i;
}

TEST (HiirResampler, SineComesBackDelayedWithErrorBelowMinus100dB)
{
    ScopedFlushToZero ftz;
    SineSource source (1000.0);
    RoundTrip trip (source);

    // 30 chunks of 147 samples hold exactly 100 periods of 1 kHz.
    const int chunk = 147;
    const auto output = pull (trip.down, SETTLE_CHUNKS + 30, chunk);
    const float* tail = output.data() + SETTLE_CHUNKS * chunk;
    const int n = 30 * chunk;

    const std::complex<double> amplitude = amplitudeAt (tail, n, 1000.0, BASE_RATE);
    EXPECT_NEAR (std::abs (amplitude), 1.0, 1.0e-5) << "the pass band is flat";

    // What is left after removing the delayed sine: aliases, images and rounding noise.
    const double phaseStep = kTwoPi * 1000.0 / BASE_RATE;
    std::vector<float> residual ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        const double fitted = std::real (amplitude * std::polar (1.0, phaseStep * i));
        residual[(size_t) i] = (float) ((double) tail[i] - fitted);
    }

    EXPECT_LT (toDecibels (rms (residual) / rms (tail, n)), -100.0);
}

TEST (HiirResampler, ImagesOfA1kHzSineAreAtLeast100dBDown)
{
    ScopedFlushToZero ftz;
    SineSource source (1000.0);
    HiirUpsampler up;
    up.setInput (&source);
    up.setSamplingRate ((float) (16.0 * BASE_RATE));

    // 3 chunks of 147 base samples hold 10 periods of 1 kHz and of every image k * 44.1 kHz +- 1 kHz.
    const int oversampledChunk = 16 * 147;
    const auto output = pull (up, SETTLE_CHUNKS + 6, oversampledChunk);
    const float* tail = output.data() + SETTLE_CHUNKS * oversampledChunk;
    const int n = 6 * oversampledChunk;
    const double rate = 16.0 * BASE_RATE;

    EXPECT_NEAR (std::abs (amplitudeAt (tail, n, 1000.0, rate)), 1.0, 1.0e-5);

    for (int k = 1; k <= 8; ++k)
    {
        for (double image : { k * BASE_RATE - 1000.0, k * BASE_RATE + 1000.0 })
        {
            if (image >= rate / 2)
                continue;

            EXPECT_LT (toDecibels (std::abs (amplitudeAt (tail, n, image, rate))), -100.0) << "image at " << image << " Hz";
        }
    }
}

TEST (HiirResampler, TonesAboveTheBaseBandDoNotAliasBack)
{
    ScopedFlushToZero ftz;
    const double oversampledRate = 16.0 * BASE_RATE;

    // Each of these folds onto 1 kHz at the base rate; 441 base samples hold whole periods.
    const int chunk = 147;
    for (double tone : { 43100.0, 45100.0, 87200.0, 175400.0, 351800.0 })
    {
        SCOPED_TRACE (tone);
        SineSource source (tone);
        HiirDownsampler down;
        down.setInput (&source);
        down.setSamplingRate ((float) BASE_RATE);
        ASSERT_EQ (source.getSamplingRate(), (float) oversampledRate);

        const auto output = pull (down, SETTLE_CHUNKS + 6, chunk);
        const float* tail = output.data() + SETTLE_CHUNKS * chunk;
        EXPECT_LT (toDecibels (std::abs (amplitudeAt (tail, 6 * chunk, 1000.0, BASE_RATE))), -100.0);
    }
}

TEST (HiirResampler, BlockSizesDoNotChangeTheSignal)
{
    ScopedFlushToZero ftz;
    const int blockSizes[] = { 1, 3, 256, 2, 17, 5, 64, 128 }; // base-rate chunks; 16 times that at 16x
    int total = 0;

    for (int size : blockSizes)
        total += size;

    std::mt19937 generator (3);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> noise ((size_t) total);

    for (auto& sample : noise)
        sample = distribution (generator);

    SequenceSource wholeSource (noise), chunkedSource (noise);
    RoundTrip whole (wholeSource), chunked (chunkedSource);

    std::vector<float> wholeOut ((size_t) total), chunkedOut ((size_t) total);
    whole.down.process (wholeOut.data(), 256);
    whole.down.process (wholeOut.data() + 256, total - 256);

    int position = 0;

    for (int size : blockSizes)
    {
        chunked.down.process (chunkedOut.data() + position, size);
        position += size;
    }

    for (int i = 0; i < total; ++i)
        ASSERT_NEAR (chunkedOut[(size_t) i], wholeOut[(size_t) i], 1.0e-6f) << "sample " << i;
}

TEST (HiirResampler, ResetClearsTheFilterMemories)
{
    ScopedFlushToZero ftz;
    SineSource source (5000.0);
    RoundTrip trip (source);
    pull (trip.down, 4, CHUNK);

    trip.up.reset();
    trip.down.reset();
    source.amplitude = 0.0f;

    const auto upOutput = pull (trip.up, 2, 16 * CHUNK);
    const auto downOutput = pull (trip.down, 2, CHUNK);
    EXPECT_EQ (upOutput, std::vector<float> (upOutput.size(), 0.0f));
    EXPECT_EQ (downOutput, std::vector<float> (downOutput.size(), 0.0f));
}
