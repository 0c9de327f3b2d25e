// Single-precision arithmetic in the cookbook's order of operations: results must stay bit-exact with
// the voiced sound, so do not regroup the expressions. Only settings whose single-precision
// coefficients would be unstable fall back to the same law in double precision.

#include "dsp/filters/BiQuad.h"
#include "dsp/graph/SameValue.h"
#include "dsp/mapping/Smoothing.h"
#include "dsp/simd/Vector.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace SPKit
{

namespace
{
/** Highest frequency as a share of the rate. */
constexpr float kMaximumFrequencyRatio = 0.4f;

/** Lowest frequency used for the coefficients, in Hz: at 0 Hz the bandwidth law divides 0 by 0,
    and below it the filter would turn unstable. */
constexpr float kMinimumFrequency = 1.0f;

/** Narrowest bandwidth in octaves of every type that uses it. At zero bandwidth (Q = 1) the poles
    sit on the unit circle: the low-pass and high-pass grow without bound at their corner, and the
    band-pass, notch and peak ring for ever once their input stops. This keeps the resonance of the
    low-pass and high-pass near +63 dB, lets the others die away, and only touches Q above 0.999.
    The shelves do not use the bandwidth. */
constexpr float kMinimumBandwidth = 0.001f;

template <typename Real>
struct Coefficients
{
    Real b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

template <typename Real>
using Angles = BiQuad::Angles<Real>;

/** The constants are given in double and round to exactly the single-precision values the filter
    is voiced with. */
template <typename Real>
Angles<Real> cookbookAngles (Real f0, Real bandwidth, Real rate)
{
    const Real twoPi = (Real) 6.283185307179586;

    // ln 2 / 2: turns a bandwidth in octaves into the argument of the cookbook's sinh.
    const Real halfLn2 = (Real) 0.34657359027997264;

    const Real w0 = twoPi * f0 / rate;
    Angles<Real> a;
    a.sn = std::sin (w0);
    a.cs = std::cos (w0);
    a.alpha = a.sn * std::sinh (halfLn2 * bandwidth * w0 / a.sn);
    return a;
}

/** The cookbook coefficients, divided by a0, in the precision of Real. */
template <typename Real>
Coefficients<Real> cookbook (int type, const Angles<Real>& angles, Real gainDb)
{
    // Gains in dB become the amplitude A = 10^(gain / 40).
    const Real A = std::pow ((Real) 10, gainDb / (Real) 40);
    const Real sn = angles.sn;
    const Real cs = angles.cs;
    const Real alpha = angles.alpha;
    const Real beta = std::sqrt ((Real) 2 * A);
    const Real one = 1, two = 2;

    Real rb0 = 1, rb1 = 1, rb2 = 1, ra0 = 1, ra1 = 1, ra2 = 1;

    // Compared unsigned, so that a negative type falls through with the unknown ones.
    switch ((unsigned int) type)
    {
        case BiQuad::lowPass:
            rb0 = (one - cs) / two;
            rb1 = one - cs;
            rb2 = (one - cs) / two;
            ra0 = one + alpha;
            ra1 = -two * cs;
            ra2 = one - alpha;
            break;

        case BiQuad::highPass:
            rb0 = (one + cs) / two;
            rb1 = -(one + cs);
            rb2 = (one + cs) / two;
            ra0 = one + alpha;
            ra1 = -two * cs;
            ra2 = one - alpha;
            break;

        case BiQuad::bandPass:
            rb0 = alpha;
            rb1 = 0;
            rb2 = -alpha;
            ra0 = one + alpha;
            ra1 = -two * cs;
            ra2 = one - alpha;
            break;

        case BiQuad::notch:
            rb0 = one;
            rb1 = -two * cs;
            rb2 = one;
            ra0 = one + alpha;
            ra1 = -two * cs;
            ra2 = one - alpha;
            break;

        case BiQuad::peakEQ:
            rb0 = one + alpha * A;
            rb1 = -two * cs;
            rb2 = one - alpha * A;
            ra0 = one + alpha / A;
            ra1 = -two * cs;
            ra2 = one - alpha / A;
            break;

        case BiQuad::lowShelf:
            rb0 = A * ((A + one) - (A - one) * cs + beta * sn);
            rb1 = two * A * ((A - one) - (A + one) * cs);
            rb2 = A * ((A + one) - (A - one) * cs - beta * sn);
            ra0 = (A + one) + (A - one) * cs + beta * sn;
            ra1 = -two * ((A - one) + (A + one) * cs);
            ra2 = (A + one) + (A - one) * cs - beta * sn;
            break;

        case BiQuad::highShelf:
            rb0 = A * ((A + one) + (A - one) * cs + beta * sn);
            rb1 = -two * A * ((A - one) + (A + one) * cs);
            rb2 = A * ((A + one) + (A - one) * cs - beta * sn);
            ra0 = (A + one) - (A - one) * cs + beta * sn;
            ra1 = two * ((A - one) - (A + one) * cs);
            ra2 = (A + one) - (A - one) * cs - beta * sn;
            break;

        default:
            break;
    }

    Coefficients<Real> c;
    c.b0 = rb0 / ra0;
    c.b1 = rb1 / ra0;
    c.b2 = rb2 / ra0;
    c.a1 = ra1 / ra0;
    c.a2 = ra2 / ra0;
    return c;
}

/** True when the rounded coefficients give a filter that cannot run away. */
template <typename Real>
bool isBounded (const Coefficients<Real>& c, int type)
{
    // Types outside the table have unit coefficients: numerator and denominator cancel.
    if ((unsigned int) type > BiQuad::highShelf)
        return true;

    for (Real coefficient : { c.b0, c.b1, c.b2, c.a1, c.a2 })
        if (! std::isfinite (coefficient))
            return false;

    // The stability triangle, evaluated exactly in double: a pole radius below 1 and no real pole
    // at or beyond z = 1 or z = -1.
    const double a1 = (double) c.a1, a2 = (double) c.a2;
    return a2 < 1.0 && 1.0 + a1 + a2 > 0.0 && 1.0 - a1 + a2 > 0.0;
}
}

BiQuad::BiQuad (int)
{
    setReadsControlSamplesOnly();
    BiQuad::calculateCoeffs();
}

void BiQuad::process (float* buffer, int n)
{
    const auto pullInput = [n] (auto& channel, float* block)
    { channel.Controlled::process (block, n); };

    if (channelPair.process (*this, buffer, n, pullInput, [&] (auto& other, float* otherBuffer)
                             { processPair (buffer, other, otherBuffer, n); }))
        return;

    Controlled::process (buffer, n);

    if (getControlInput() == nullptr)
    {
        filterGliding (buffer, 0, n);
        return;
    }

    // A control sample recomputes the coefficients before it is filtered; one that repeats the
    // gain leaves them as they are, so the recursion runs on without a break.
    const float* gains = getControlValues();
    int start = 0;

    if (hasRegularControlSamples())
    {
        const int interval = getUpdateInterval();

        for (int i = samplesUntilControlSample(); i < n; i += interval)
        {
            if (! isSameValue (gains[i], gain))
            {
                filterGliding (buffer, start, i);
                setGain (gains[i]);
                start = i;
            }
        }

        skipControlSamples (n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            if (isControlSample() && ! isSameValue (gains[i], gain))
            {
                filterGliding (buffer, start, i);
                setGain (gains[i]);
                start = i;
            }
        }
    }

    filterGliding (buffer, start, n);
}

void BiQuad::filter (float* buffer, int begin, int end) noexcept
{
    if (! precise.active)
    {
        // Coefficients and memory in locals, so that they stay in registers while buffer is written.
        const float c0 = b0, c1 = b1, c2 = b2, d1 = a1, d2 = a2;
        float in1 = x1, in2 = x2, out1 = y1, out2 = y2;

        for (int i = begin; i < end; ++i)
        {
            const float x = buffer[i];
            const float y = c0 * x + c1 * in1 + c2 * in2 - d1 * out1 - d2 * out2;
            in2 = in1;
            in1 = x;
            out2 = out1;
            out1 = y;
            buffer[i] = y;
        }

        x1 = in1;
        x2 = in2;
        y1 = out1;
        y2 = out2;
    }
    else
    {
        auto& p = precise;

        for (int i = begin; i < end; ++i)
        {
            const double x = buffer[i];
            const double y = p.b0 * x + p.b1 * p.x1 + p.b2 * p.x2 - p.a1 * p.y1 - p.a2 * p.y2;
            p.x2 = p.x1;
            p.x1 = x;
            p.y2 = p.y1;
            p.y1 = y;
            buffer[i] = (float) y;
        }
    }
}

void BiQuad::filterGliding (float* buffer, int begin, int end) noexcept
{
    if (! glide.active)
    {
        filter (buffer, begin, end);
        return;
    }

    int start = begin;

    while (glide.active && start + glide.samplesToStep <= end)
    {
        filter (buffer, start, start + glide.samplesToStep);
        start = start + glide.samplesToStep;
        stepFrequencyGlide();
    }

    filter (buffer, start, end);

    if (glide.active)
        glide.samplesToStep -= end - start;
}

void BiQuad::filterPairGliding (float* buffer, BiQuad& other, float* otherBuffer, int begin, int end) noexcept
{
    if (! glide.active && ! other.glide.active)
    {
        filterPair (buffer, other, otherBuffer, begin, end);
        return;
    }

    int start = begin;

    for (;;)
    {
        const int next = glide.active ? start + glide.samplesToStep : end + 1;
        const int otherNext = other.glide.active ? start + other.glide.samplesToStep : end + 1;
        const int step = std::min (next, otherNext);

        if (step > end)
            break;

        filterPair (buffer, other, otherBuffer, start, step);

        if (glide.active)
            glide.samplesToStep -= step - start;

        if (other.glide.active)
            other.glide.samplesToStep -= step - start;

        start = step;

        if (step == next)
            stepFrequencyGlide();

        if (step == otherNext)
            other.stepFrequencyGlide();
    }

    filterPair (buffer, other, otherBuffer, start, end);

    for (BiQuad* channel : { this, &other })
        if (channel->glide.active)
            channel->glide.samplesToStep -= end - start;
}

void BiQuad::stepFrequencyGlide() noexcept
{
    const float next = smoothingStep (frequency, glide.target, glide.coefficient);

    // Settled once a step no longer moves it.
    glide.active = ! isSameValue (next, frequency) && ! isSameValue (next, glide.target);
    frequency = glide.active ? next : glide.target;
    glide.samplesToStep = kFrequencyGlideInterval;
    calculateCoeffs();
}

void BiQuad::processPair (float* buffer, BiQuad& other, float* otherBuffer, int n)
{
    const bool controlled = getControlInput() != nullptr;
    const bool otherControlled = other.getControlInput() != nullptr;
    int start = 0;

    // Each channel's new gains break the run where they would break it alone; a break for the
    // other channel only splits a run, which leaves its samples as they are.
    if (controlled || otherControlled)
    {
        const float* gains = getControlValues();
        const float* otherGains = other.getControlValues();

        if ((! controlled || hasRegularControlSamples()) && (! otherControlled || other.hasRegularControlSamples()))
        {
            // The control samples of both channels visited by index, in order.
            const int interval = getUpdateInterval(), otherInterval = other.getUpdateInterval();
            int next = controlled ? samplesUntilControlSample() : n;
            int otherNext = otherControlled ? other.samplesUntilControlSample() : n;

            for (int i = std::min (next, otherNext); i < n; i = std::min (next, otherNext))
            {
                const bool change = i == next && ! isSameValue (gains[i], gain);
                const bool otherChange = i == otherNext && ! isSameValue (otherGains[i], other.gain);

                if (i == next)
                    next += interval;

                if (i == otherNext)
                    otherNext += otherInterval;

                if (change || otherChange)
                {
                    filterPairGliding (buffer, other, otherBuffer, start, i);

                    if (change)
                        setGain (gains[i]);

                    if (otherChange)
                        other.setGain (otherGains[i]);

                    start = i;
                }
            }

            if (controlled)
                skipControlSamples (n);

            if (otherControlled)
                other.skipControlSamples (n);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const bool change = controlled && isControlSample() && ! isSameValue (gains[i], gain);
                const bool otherChange = otherControlled && other.isControlSample() && ! isSameValue (otherGains[i], other.gain);

                if (change || otherChange)
                {
                    filterPairGliding (buffer, other, otherBuffer, start, i);

                    if (change)
                        setGain (gains[i]);

                    if (otherChange)
                        other.setGain (otherGains[i]);

                    start = i;
                }
            }
        }
    }

    filterPairGliding (buffer, other, otherBuffer, start, n);
}

void BiQuad::filterPair (float* buffer, BiQuad& other, float* otherBuffer, int begin, int end) noexcept
{
    if (precise.active || other.precise.active)
    {
        filter (buffer, begin, end);
        other.filter (otherBuffer, begin, end);
        return;
    }

    // The same steps as filter, both channels in the lanes of one vector: lane 0 this channel,
    // lane 1 the other (lanes 2 and 3 idle).
    using Simd::Float4;
    const auto channels = [] (float thisChannel, float otherChannel)
    { return Float4 ({ thisChannel, otherChannel, 0.0f, 0.0f }); };

    const Float4 c0 = channels (b0, other.b0), c1 = channels (b1, other.b1), c2 = channels (b2, other.b2);
    const Float4 d1 = channels (a1, other.a1), d2 = channels (a2, other.a2);
    Float4 in1 = channels (x1, other.x1), in2 = channels (x2, other.x2);
    Float4 out1 = channels (y1, other.y1), out2 = channels (y2, other.y2);

    for (int i = begin; i < end; ++i)
    {
        const Float4 x = channels (buffer[i], otherBuffer[i]);
        const Float4 y = c0 * x + c1 * in1 + c2 * in2 - d1 * out1 - d2 * out2;
        in2 = in1;
        in1 = x;
        out2 = out1;
        out1 = y;
        Simd::storeFirst (y, buffer + i, 0);
        Simd::storeFirst (Simd::shuffle<1, 1, 1, 1> (y, y), otherBuffer + i, 0);
    }

    alignas (16) float memory[4][4];
    in1.store_aligned (memory[0]);
    in2.store_aligned (memory[1]);
    out1.store_aligned (memory[2]);
    out2.store_aligned (memory[3]);
    x1 = memory[0][0];
    x2 = memory[1][0];
    y1 = memory[2][0];
    y2 = memory[3][0];
    other.x1 = memory[0][1];
    other.x2 = memory[1][1];
    other.y1 = memory[2][1];
    other.y2 = memory[3][1];
}

void BiQuad::pairWith (BiQuad& other)
{
    ChannelPair<BiQuad>::pair (*this, other);
}

void BiQuad::setSamplingRate (float hz)
{
    Controlled::setSamplingRate (hz);
    setFrequencySmoothing (glide.time);
    calculateCoeffs();
}

void BiQuad::reset()
{
    // A cleared filter has nothing sounding through it to glide for.
    if (glide.active)
        frequency = glide.target;

    glide.active = false;
    glide.jumpNext = true;
    b0 = b1 = b2 = a1 = a2 = 0.0f;
    x1 = x2 = y1 = y2 = 0.0f;
    precise = PreciseSection();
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
    const float limited = std::fmin (kMaximumFrequencyRatio * samplingRate, hz);

    if (glide.coefficient < 1.0f && ! glide.jumpNext)
    {
        // The glide starts with a step at once; NaN is taken at once, as it cannot be glided to.
        glide.target = limited;
        glide.active = limited == limited && ! isSameValue (limited, frequency);

        if (glide.active)
        {
            stepFrequencyGlide();
            return;
        }
    }

    glide.jumpNext = false;
    glide.active = false;
    frequency = limited;
    calculateCoeffs();
}

void BiQuad::setFrequencySmoothing (float seconds)
{
    glide.time = seconds;
    glide.coefficient = smoothingCoefficient (samplingRate / (float) kFrequencyGlideInterval, seconds);
}

void BiQuad::setGainInput (Processor* p)
{
    setControlInput (p);
}

void BiQuad::setGain (float db)
{
    // A gain input at rest repeats its value every update; the coefficients already follow it.
    if (isSameValue (db, gain))
        return;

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

    if (! (bandwidth >= kMinimumBandwidth))
        bandwidth = kMinimumBandwidth;

    const bool wasPrecise = precise.active;

    // A new gain, the change a gain input makes, leaves the angles as they are.
    if (! (anglesValid && isSameValue (anglesFrequency, f0) && isSameValue (anglesBandwidth, bandwidth) && isSameValue (anglesRate, samplingRate)))
    {
        angles = cookbookAngles<float> (f0, bandwidth, samplingRate);
        anglesFrequency = f0;
        anglesBandwidth = bandwidth;
        anglesRate = samplingRate;
        anglesValid = true;
    }

    const auto single = cookbook<float> (type, angles, gain);

    if (isBounded (single, type))
    {
        b0 = single.b0;
        b1 = single.b1;
        b2 = single.b2;
        a1 = single.a1;
        a2 = single.a2;
        precise.active = false;
    }
    else
    {
        // Far below the rate the poles crowd against z = 1, and rounding the coefficients to
        // single precision can push one outside the unit circle (a +50 dB low shelf at 20 Hz and
        // 96 kHz, say). The same law in double precision keeps them inside and sounds as meant.
        const auto twice = cookbook<double> (type, cookbookAngles<double> (f0, bandwidth, samplingRate), gain);

        if (isBounded (twice, type))
        {
            precise.b0 = twice.b0;
            precise.b1 = twice.b1;
            precise.b2 = twice.b2;
            precise.a1 = twice.a1;
            precise.a2 = twice.a2;
            precise.active = true;
        }
        else
        {
            // No precision helps (a gain that is not a number): pass the signal.
            b0 = 1.0f;
            b1 = b2 = a1 = a2 = 0.0f;
            precise.active = false;
        }
    }

    // The signal memory follows a switch between the two precisions.
    if (precise.active && ! wasPrecise)
    {
        precise.x1 = x1;
        precise.x2 = x2;
        precise.y1 = y1;
        precise.y2 = y2;
    }
    else if (wasPrecise && ! precise.active)
    {
        x1 = (float) precise.x1;
        x2 = (float) precise.x2;
        y1 = (float) precise.y1;
        y2 = (float) precise.y2;
    }
}

}
