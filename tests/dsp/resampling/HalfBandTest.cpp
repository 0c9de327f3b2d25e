#include "dsp/resampling/HalfBandDesigner.h"
#include "dsp/resampling/HalfBandDownsampler2x.h"
#include "dsp/resampling/HalfBandUpsampler2x.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <type_traits>
#include <vector>

using namespace SPKit;

namespace
{

const double PI = 3.14159265358979323846;

// The four designs the 16x resamplers cascade, steepest first, with the stop-band attenuation of
// the elliptic half-band of their order and band edges, worked out apart from the designer (from
// the degree equation with high-precision complete elliptic integrals).
struct Design
{
    int numCoefs;
    double transitionBandwidth;
    double attenuationDb;
};

const Design designs[] = { { 16, 0.01, 139.903 }, { 8, 0.255, 229.277 }, { 4, 0.3775, 176.011 }, { 2, 0.43865, 125.554 } };

// Single-precision coefficients and arithmetic cap what the stages reach, whatever the design:
// the steepest one (16 coefficients, 139.9 dB in double precision) measures about 125 dB.
const double SINGLE_PRECISION_FLOOR_DB = 120.0;

double toDb (double magnitude)
{
    return 20.0 * std::log10 (std::max (magnitude, 1.0e-30));
}

/** Transfer function (A0(z^2) + z^-1 A1(z^2)) / 2 at a frequency relative to the filter's rate. */
std::complex<double> halfBandResponse (const std::vector<double>& coefs, double frequency)
{
    const std::complex<double> zInverse = std::polar (1.0, -2.0 * PI * frequency);
    const std::complex<double> zInverse2 = zInverse * zInverse;
    std::complex<double> path[2] = { 1.0, 1.0 };

    for (size_t i = 0; i < coefs.size(); ++i)
        path[i % 2] *= (coefs[i] + zInverse2) / (1.0 + coefs[i] * zInverse2);

    return 0.5 * (path[0] + zInverse * path[1]);
}

/** Magnitude of a real sequence's Fourier transform at a frequency relative to its rate. */
double magnitudeAt (const std::vector<float>& signal, double frequency)
{
    const std::complex<double> rotation = std::polar (1.0, -2.0 * PI * frequency);
    std::complex<double> phasor = 1.0, sum = 0.0;

    for (float sample : signal)
    {
        sum += (double) sample * phasor;
        phasor *= rotation;
    }

    return std::abs (sum);
}

std::vector<double> design (const Design& d)
{
    std::vector<double> coefs ((size_t) d.numCoefs);
    designHalfBandCoefficients (coefs.data(), d.numCoefs, d.transitionBandwidth);
    return coefs;
}

}

TEST (HalfBandDesigner, DesignedFilterMeetsItsAttenuationWithFlatPassband)
{
    for (const auto& d : designs)
    {
        SCOPED_TRACE (d.numCoefs);
        const auto coefs = design (d);
        const double attenuation = halfBandAttenuation (d.numCoefs, d.transitionBandwidth);
        EXPECT_NEAR (attenuation, d.attenuationDb, 0.001);

        for (size_t i = 0; i < coefs.size(); ++i)
        {
            EXPECT_GT (coefs[i], 0.0);
            EXPECT_LT (coefs[i], 1.0);

            if (i > 0)
            {
                EXPECT_GT (coefs[i], coefs[i - 1]);
            }
        }

        const double passbandEdge = 0.25 - 0.5 * d.transitionBandwidth;
        const double stopbandEdge = 0.25 + 0.5 * d.transitionBandwidth;
        const int points = 2000;
        double worstStopband = 0.0, worstPassband = 1.0;

        for (int i = 0; i <= points; ++i)
        {
            worstPassband = std::min (worstPassband, std::abs (halfBandResponse (coefs, passbandEdge * i / points)));
            worstStopband = std::max (worstStopband, std::abs (halfBandResponse (coefs, stopbandEdge + (0.5 - stopbandEdge) * i / points)));
        }

        // Equiripple: the stop band touches the attenuation of its order and never exceeds it.
        EXPECT_LE (toDb (worstStopband), -d.attenuationDb + 0.01);
        EXPECT_GE (toDb (worstStopband), -d.attenuationDb - 1.0);
        EXPECT_GT (worstPassband, 1.0 - 1.0e-9);
    }
}

TEST (HalfBandDesigner, OutOfRangeArgumentsGiveUsableCoefficients)
{
    double coefs[4] = { -1.0, -1.0, -1.0, -1.0 };
    designHalfBandCoefficients (coefs, 0, 0.1);
    EXPECT_EQ (coefs[0], -1.0);

    for (double tbw : { 0.0, -1.0, 0.5, 2.0 })
    {
        SCOPED_TRACE (tbw);
        designHalfBandCoefficients (coefs, 4, tbw);

        for (double c : coefs)
        {
            EXPECT_GE (c, 0.0);
            EXPECT_LE (c, 1.0);
        }

        EXPECT_TRUE (std::isfinite (halfBandAttenuation (4, tbw)));
    }
}

namespace
{

template <int NumCoefs>
std::vector<double> designFor (double transitionBandwidth)
{
    std::vector<double> coefs (NumCoefs);
    designHalfBandCoefficients (coefs.data(), NumCoefs, transitionBandwidth);
    return coefs;
}

// Long enough for the slowest design's impulse response to decay below single precision.
const int IMPULSE_LENGTH = 8192;

/** The half-band impulse response as the upsampler realises it (it outputs twice the filter). */
template <int NumCoefs>
std::vector<float> upsamplerImpulseResponse (double transitionBandwidth)
{
    HalfBandUpsampler2x<NumCoefs> stage;
    stage.setCoefficients (designFor<NumCoefs> (transitionBandwidth).data());

    std::vector<float> in (IMPULSE_LENGTH / 2, 0.0f), out (IMPULSE_LENGTH);
    in[0] = 0.5f;
    stage.process (out.data(), in.data(), (int) in.size());
    return out;
}

/** The half-band impulse response as the downsampler realises it: output t is the filter at
    input 2t + 1, so an impulse at input 1 gives the even taps and one at input 0 the odd taps. */
template <int NumCoefs>
std::vector<float> downsamplerImpulseResponse (double transitionBandwidth)
{
    std::vector<float> response (IMPULSE_LENGTH);

    for (int impulsePosition = 0; impulsePosition < 2; ++impulsePosition)
    {
        HalfBandDownsampler2x<NumCoefs> stage;
        stage.setCoefficients (designFor<NumCoefs> (transitionBandwidth).data());

        std::vector<float> in (IMPULSE_LENGTH, 0.0f), out (IMPULSE_LENGTH / 2);
        in[(size_t) impulsePosition] = 1.0f;
        stage.process (out.data(), in.data(), (int) out.size());

        for (size_t t = 0; t < out.size(); ++t)
            response[2 * t + 1 - (size_t) impulsePosition] = out[t];
    }

    return response;
}

struct StageCase
{
    Design design;
    std::vector<float> (*upsampler) (double);
    std::vector<float> (*downsampler) (double);
};

const StageCase stageCases[] = {
    { designs[0], upsamplerImpulseResponse<16>, downsamplerImpulseResponse<16> },
    { designs[1], upsamplerImpulseResponse<8>, downsamplerImpulseResponse<8> },
    { designs[2], upsamplerImpulseResponse<4>, downsamplerImpulseResponse<4> },
    { designs[3], upsamplerImpulseResponse<2>, downsamplerImpulseResponse<2> },
};

}

TEST (HalfBandStages, MeasuredResponseHasDesignedStopbandAndUnityPassband)
{
    for (const auto& c : stageCases)
    {
        const double tbw = c.design.transitionBandwidth;
        const double expectedAttenuation = std::min (halfBandAttenuation (c.design.numCoefs, tbw), SINGLE_PRECISION_FLOOR_DB);
        const double passbandEdge = 0.25 - 0.5 * tbw;
        const double stopbandEdge = 0.25 + 0.5 * tbw;

        for (auto* realisation : { c.upsampler, c.downsampler })
        {
            SCOPED_TRACE (testing::Message() << c.design.numCoefs << " coefficients, " << (realisation == c.upsampler ? "up" : "down"));
            const auto response = realisation (tbw);
            const int points = 300;
            double worstStopband = 0.0, worstPassbandDeviation = 0.0;

            for (int i = 0; i <= points; ++i)
            {
                worstStopband = std::max (worstStopband, magnitudeAt (response, stopbandEdge + (0.5 - stopbandEdge) * i / points));
                worstPassbandDeviation = std::max (worstPassbandDeviation, std::abs (magnitudeAt (response, passbandEdge * i / points) - 1.0));
            }

            EXPECT_LE (toDb (worstStopband), -expectedAttenuation) << "peak " << toDb (worstStopband);
            EXPECT_LT (worstPassbandDeviation, 1.0e-5);
        }
    }
}

namespace
{

std::vector<float> noise (size_t length)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> signal (length);

    for (auto& sample : signal)
        sample = distribution (generator);

    return signal;
}

// Block sizes shorter and longer than the vector pipelines, in an irregular order; the long one
// would show rounding differences that build up instead of staying at the last bit.
const int blockSizes[] = { 1, 2, 3, 5, 7, 8, 64, 1, 255, 4, 6, 300, 20000, 9 };

/** Runs noise through one stage in irregular blocks, alternating the vector and the scalar code
    from block to block, and compares with a scalar-only run of the same noise. */
template <typename Stage, int InputsPerStep, int OutputsPerStep>
void expectVectorMatchesScalar (double transitionBandwidth, int numCoefs)
{
    std::vector<double> coefs ((size_t) numCoefs);
    designHalfBandCoefficients (coefs.data(), numCoefs, transitionBandwidth);

    Stage mixed, reference;
    mixed.setCoefficients (coefs.data());
    reference.setCoefficients (coefs.data());

    int totalSteps = 0;

    for (int size : blockSizes)
        totalSteps += size;

    const auto in = noise ((size_t) (totalSteps * InputsPerStep));
    std::vector<float> mixedOut ((size_t) (totalSteps * OutputsPerStep)), referenceOut (mixedOut.size());

    int step = 0;
    bool vector = true;

    for (int size : blockSizes)
    {
        float* out = mixedOut.data() + step * OutputsPerStep;
        const float* source = in.data() + step * InputsPerStep;

        if (vector)
            mixed.process (out, source, size);
        else
            mixed.processScalar (out, source, size);

        reference.processScalar (referenceOut.data() + step * OutputsPerStep, source, size);
        step += size;
        vector = ! vector;
    }

    for (size_t i = 0; i < mixedOut.size(); ++i)
        ASSERT_NEAR (mixedOut[i], referenceOut[i], 1.0e-6) << "sample " << i;
}

}

TEST (HalfBandStages, VectorCodeMatchesScalarReferenceAcrossBlocks)
{
    expectVectorMatchesScalar<HalfBandUpsampler2x<16>, 1, 2> (0.01, 16);
    expectVectorMatchesScalar<HalfBandUpsampler2x<8>, 1, 2> (0.255, 8);
    expectVectorMatchesScalar<HalfBandUpsampler2x<4>, 1, 2> (0.3775, 4);
    expectVectorMatchesScalar<HalfBandUpsampler2x<2>, 1, 2> (0.43865, 2);
    expectVectorMatchesScalar<HalfBandDownsampler2x<16>, 2, 1> (0.01, 16);
    expectVectorMatchesScalar<HalfBandDownsampler2x<8>, 2, 1> (0.255, 8);
    expectVectorMatchesScalar<HalfBandDownsampler2x<4>, 2, 1> (0.3775, 4);
    expectVectorMatchesScalar<HalfBandDownsampler2x<2>, 2, 1> (0.43865, 2);
}

namespace
{

/** Runs noise through two stages in irregular blocks, one with the build's vector type and one
    with plain lanes, and expects the same bits. */
template <typename Stage, int InputsPerStep, int OutputsPerStep>
void expectVectorEqualsPlainLanes (double transitionBandwidth, int numCoefs)
{
    std::vector<double> coefs ((size_t) numCoefs);
    designHalfBandCoefficients (coefs.data(), numCoefs, transitionBandwidth);

    Stage vector, lanes;
    vector.setCoefficients (coefs.data());
    lanes.setCoefficients (coefs.data());

    int totalSteps = 0;

    for (int size : blockSizes)
        totalSteps += size;

    const auto in = noise ((size_t) (totalSteps * InputsPerStep));
    std::vector<float> vectorOut ((size_t) (totalSteps * OutputsPerStep)), lanesOut (vectorOut.size());
    int step = 0;

    for (int size : blockSizes)
    {
        const float* source = in.data() + step * InputsPerStep;
        vector.template processChannels<Simd::Float4> (vectorOut.data() + step * OutputsPerStep, 0, source, 0, size);
        lanes.template processChannels<Simd::ScalarLanes<4>> (lanesOut.data() + step * OutputsPerStep, 0, source, 0, size);
        step += size;
    }

    for (size_t i = 0; i < vectorOut.size(); ++i)
        ASSERT_EQ (vectorOut[i], lanesOut[i]) << "sample " << i;
}

}

TEST (HalfBandStages, VectorCodeEqualsItsPlainLanesBitForBit)
{
    expectVectorEqualsPlainLanes<HalfBandUpsampler2x<16>, 1, 2> (0.01, 16);
    expectVectorEqualsPlainLanes<HalfBandUpsampler2x<8>, 1, 2> (0.255, 8);
    expectVectorEqualsPlainLanes<HalfBandUpsampler2x<4>, 1, 2> (0.3775, 4);
    expectVectorEqualsPlainLanes<HalfBandUpsampler2x<2>, 1, 2> (0.43865, 2);
    expectVectorEqualsPlainLanes<HalfBandDownsampler2x<16>, 2, 1> (0.01, 16);
    expectVectorEqualsPlainLanes<HalfBandDownsampler2x<8>, 2, 1> (0.255, 8);
    expectVectorEqualsPlainLanes<HalfBandDownsampler2x<4>, 2, 1> (0.3775, 4);
    expectVectorEqualsPlainLanes<HalfBandDownsampler2x<2>, 2, 1> (0.43865, 2);
}

namespace
{

/** Runs two channels of noise through a stage of two channels as a stepped run, cut into pieces
    of the given sizes (in steps, each even), and through the look-ahead kernel of single-channel
    stages over whole blocks of evenSteps, and expects the same bits in every channel. */
template <template <int, int> class Stage, int NumCoefs, typename V4>
void expectSteppedPiecesEqualLookAhead (double transitionBandwidth)
{
    constexpr bool up = std::is_same_v<Stage<NumCoefs, 2>, HalfBandUpsampler2x<NumCoefs, 2>>;
    constexpr int inputsPerStep = up ? 1 : 2;
    constexpr int outputsPerStep = up ? 2 : 1;

    std::vector<double> coefs ((size_t) NumCoefs);
    designHalfBandCoefficients (coefs.data(), NumCoefs, transitionBandwidth);

    Stage<NumCoefs, 2> stepped;
    Stage<NumCoefs, 1> single[2];
    stepped.setCoefficients (coefs.data());

    for (auto& s : single)
        s.setCoefficients (coefs.data());

    const int blockSteps[] = { 64, 2, 30, 128, 4, 66 };
    const int pieceSteps[] = { 2, 6, 16, 10 };
    int piece = 0;

    for (int numSteps : blockSteps)
    {
        // Both channels in the layouts of the drive: paired in, paired (up) or alternating (down) out.
        const auto left = noise ((size_t) (numSteps * inputsPerStep));
        const auto right = noise ((size_t) (numSteps * inputsPerStep));
        std::vector<float> interleavedIn ((size_t) (2 * numSteps * inputsPerStep + 8));
        const PairedChannels input{ interleavedIn.data(), 0 };

        for (int i = 0; i < numSteps * inputsPerStep; ++i)
        {
            input.at (i)[0] = left[(size_t) i];
            input.at (i)[2] = right[(size_t) i];
        }

        std::vector<float> interleavedOut ((size_t) (2 * numSteps * outputsPerStep + 8));
        typename Stage<NumCoefs, 2>::AllPass::template SteppedRun<V4> run;
        stepped.beginRun (run, numSteps);

        for (int available = 0; available < numSteps * inputsPerStep;)
        {
            available = std::min (available + pieceSteps[piece++ % 4] * inputsPerStep, numSteps * inputsPerStep);

            if constexpr (up)
                Stage<NumCoefs, 2>::continueRun (run, PairedChannels{ interleavedOut.data(), 0 }, input, available);
            else
                Stage<NumCoefs, 2>::continueRun (run, AlternateChannels{ interleavedOut.data(), 0 }, input, available);
        }

        stepped.endRun (run);

        for (int c = 0; c < 2; ++c)
        {
            std::vector<float> expected ((size_t) (numSteps * outputsPerStep));
            single[c].template processChannels<Simd::Float4> (expected.data(), 0, (c == 0 ? left : right).data(), 0, numSteps);

            for (int i = 0; i < numSteps * outputsPerStep; ++i)
            {
                const float got = up ? PairedChannels{ interleavedOut.data(), 0 }.at (i)[2 * c]
                                     : AlternateChannels{ interleavedOut.data(), 0 }.at (i)[c];
                ASSERT_EQ (got, expected[(size_t) i]) << "channel " << c << ", sample " << i << " of a block of " << numSteps << " steps";
            }
        }
    }
}

template <typename V4>
void expectEveryStepped()
{
    expectSteppedPiecesEqualLookAhead<HalfBandUpsampler2x, 8, V4> (0.255);
    expectSteppedPiecesEqualLookAhead<HalfBandUpsampler2x, 4, V4> (0.3775);
    expectSteppedPiecesEqualLookAhead<HalfBandUpsampler2x, 2, V4> (0.43865);
    expectSteppedPiecesEqualLookAhead<HalfBandDownsampler2x, 8, V4> (0.255);
    expectSteppedPiecesEqualLookAhead<HalfBandDownsampler2x, 4, V4> (0.3775);
    expectSteppedPiecesEqualLookAhead<HalfBandDownsampler2x, 2, V4> (0.43865);
}

}

TEST (HalfBandStages, SteppedRunInPiecesEqualsTheLookAheadKernelOfEachChannel)
{
    expectEveryStepped<Simd::Float4>();
    expectEveryStepped<Simd::ScalarLanes<4>>();
}
