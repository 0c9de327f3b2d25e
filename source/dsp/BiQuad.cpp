// Single-precision arithmetic in the cookbook's order of operations: results are bit-exact with
// the reference law, so do not regroup the expressions.

#include "BiQuad.h"

#include <cmath>

namespace SPKit
{

namespace
{
/** 2 pi in single precision. */
constexpr float kTwoPi = 6.2831855f;

/** Highest frequency as a share of the rate. */
constexpr float kMaximumFrequencyRatio = 0.4f;

/** Lowest frequency used for the coefficients, in Hz: at 0 Hz the bandwidth law divides 0 by 0,
    and below it the filter would turn unstable. */
constexpr float kMinimumFrequency = 1.0f;

/** ln 2 / 2: turns a bandwidth in octaves into the argument of the cookbook's sinh. */
constexpr float kHalfLn2 = 0.34657359f;

/** Narrowest bandwidth in octaves of the low-pass and high-pass. At zero bandwidth (Q = 1) their
    poles sit on the unit circle and a signal at the corner frequency grows without bound; this
    keeps the resonance near +63 dB and only touches Q above 0.999. The other types stay bounded
    at zero bandwidth (their numerator cancels the poles or is 0) and keep the plain law. */
constexpr float kMinimumBandwidth = 0.001f;

/** Gains in dB become the cookbook's amplitude A = 10^(gain / 40). */
constexpr float kDecibelsPerAmplitudeDecade = 40.0f;
}

BiQuad::BiQuad (int)
{
    BiQuad::calculateCoeffs();
}

void BiQuad::process (float* buffer, int n)
{
    Controlled::process (buffer, n);

    const bool controlled = getControlInput() != nullptr;
    const float* gains = getControlValues();

    for (int i = 0; i < n; ++i)
    {
        if (controlled && isControlSample())
            setGain (gains[i]);

        const float x = buffer[i];
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        buffer[i] = y;
    }
}

void BiQuad::setSamplingRate (float hz)
{
    Controlled::setSamplingRate (hz);
    calculateCoeffs();
}

void BiQuad::reset()
{
    b0 = b1 = b2 = a1 = a2 = 0.0f;
    x1 = x2 = y1 = y2 = 0.0f;
    calculateCoeffs();
}

void BiQuad::setType (int t)
{
    type = t;
    calculateCoeffs();
}

int BiQuad::getType() const
{
    return type;
}

void BiQuad::setFrequency (float hz)
{
    frequency = std::fmin (kMaximumFrequencyRatio * samplingRate, hz);
    calculateCoeffs();
}

void BiQuad::setGainInput (Processor* p)
{
    setControlInput (p);
}

void BiQuad::setGain (float db)
{
    gain = db;
    calculateCoeffs();
}

void BiQuad::setQ (float newQ)
{
    Q = newQ;
    calculateCoeffs();
}

float BiQuad::getFrequency() const
{
    return frequency;
}

float BiQuad::getGain() const
{
    return gain;
}

float BiQuad::getQ() const
{
    return Q;
}

void BiQuad::calculateCoeffs()
{
    // The stored frequency is not limited again when the rate drops, but the coefficients are
    // computed within (0, 0.4 x rate]: at half the rate sin w0 is 0 and the bandwidth law breaks.
    const float highest = kMaximumFrequencyRatio * samplingRate;
    float f0 = frequency <= highest ? frequency : highest;

    if (! (f0 >= kMinimumFrequency))
        f0 = kMinimumFrequency;

    float bandwidth = 1.0f - Q;
    const bool resonantPass = type == lowPass || type == highPass;

    if (resonantPass && ! (bandwidth >= kMinimumBandwidth))
        bandwidth = kMinimumBandwidth;

    const float A = std::pow (10.0f, gain / kDecibelsPerAmplitudeDecade);
    const float w0 = kTwoPi * f0 / samplingRate;
    const float sn = std::sin (w0);
    const float cs = std::cos (w0);
    const float alpha = sn * std::sinh (kHalfLn2 * bandwidth * w0 / sn);
    const float beta = std::sqrt (2.0f * A);

    float rb0 = 1.0f, rb1 = 1.0f, rb2 = 1.0f, ra0 = 1.0f, ra1 = 1.0f, ra2 = 1.0f;

    // Compared unsigned, so that a negative type falls through with the unknown ones.
    switch ((unsigned int) type)
    {
        case lowPass:
            rb0 = (1.0f - cs) / 2.0f;
            rb1 = 1.0f - cs;
            rb2 = (1.0f - cs) / 2.0f;
            ra0 = 1.0f + alpha;
            ra1 = -2.0f * cs;
            ra2 = 1.0f - alpha;
            break;

        case highPass:
            rb0 = (1.0f + cs) / 2.0f;
            rb1 = -(1.0f + cs);
            rb2 = (1.0f + cs) / 2.0f;
            ra0 = 1.0f + alpha;
            ra1 = -2.0f * cs;
            ra2 = 1.0f - alpha;
            break;

        case bandPass:
            rb0 = alpha;
            rb1 = 0.0f;
            rb2 = -alpha;
            ra0 = 1.0f + alpha;
            ra1 = -2.0f * cs;
            ra2 = 1.0f - alpha;
            break;

        case notch:
            rb0 = 1.0f;
            rb1 = -2.0f * cs;
            rb2 = 1.0f;
            ra0 = 1.0f + alpha;
            ra1 = -2.0f * cs;
            ra2 = 1.0f - alpha;
            break;

        case peakEQ:
            rb0 = 1.0f + alpha * A;
            rb1 = -2.0f * cs;
            rb2 = 1.0f - alpha * A;
            ra0 = 1.0f + alpha / A;
            ra1 = -2.0f * cs;
            ra2 = 1.0f - alpha / A;
            break;

        case lowShelf:
            rb0 = A * ((A + 1.0f) - (A - 1.0f) * cs + beta * sn);
            rb1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs);
            rb2 = A * ((A + 1.0f) - (A - 1.0f) * cs - beta * sn);
            ra0 = (A + 1.0f) + (A - 1.0f) * cs + beta * sn;
            ra1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cs);
            ra2 = (A + 1.0f) + (A - 1.0f) * cs - beta * sn;
            break;

        case highShelf:
            rb0 = A * ((A + 1.0f) + (A - 1.0f) * cs + beta * sn);
            rb1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs);
            rb2 = A * ((A + 1.0f) + (A - 1.0f) * cs - beta * sn);
            ra0 = (A + 1.0f) - (A - 1.0f) * cs + beta * sn;
            ra1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cs);
            ra2 = (A + 1.0f) - (A - 1.0f) * cs - beta * sn;
            break;

        default:
            break;
    }

    b0 = rb0 / ra0;
    b1 = rb1 / ra0;
    b2 = rb2 / ra0;
    a1 = ra1 / ra0;
    a2 = ra2 / ra0;
}

}
