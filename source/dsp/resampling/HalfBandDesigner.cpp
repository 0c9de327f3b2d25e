#include "dsp/resampling/HalfBandDesigner.h"

#include <algorithm>
#include <cmath>

namespace SPKit
{

namespace
{

const double PI = 3.14159265358979323846;

// Terms of the theta series fall as q^(m^2) with q < 0.5 for any usable transition
// bandwidth, so a few dozen terms reach far below double precision.
const int MAX_SERIES_TERMS = 64;

// Series terms below this size no longer change a double sum of order one.
const double SERIES_TERM_EPSILON = 1.0e-100;

// Keeps the transition bandwidth inside the open interval where the design is defined.
const double MIN_TRANSITION_BANDWIDTH = 1.0e-6;
const double MAX_TRANSITION_BANDWIDTH = 0.5 - 1.0e-6;

double arithmeticGeometricMean (double a, double b)
{
    // Converges quadratically; a handful of rounds reach full precision.
    for (int round = 0; round < 32 && a != b; ++round)
    {
        const double arithmetic = 0.5 * (a + b);
        b = std::sqrt (a * b);
        a = arithmetic;
    }

    return a;
}

struct EllipticParameters
{
    double k; // selectivity: tan (passband edge / 2) / tan (stopband edge / 2)
    double q; // nome of k, exp (-pi K'(k) / K(k))
};

EllipticParameters computeEllipticParameters (double transitionBandwidth)
{
    const double tbw = std::clamp (transitionBandwidth, MIN_TRANSITION_BANDWIDTH, MAX_TRANSITION_BANDWIDTH);

    // For a half-band filter the stop-band edge mirrors the pass-band edge around a quarter of
    // the sampling rate, so the selectivity is tan^2 of half the pass-band edge (in radians).
    const double halfPassbandEdge = (1.0 - 2.0 * tbw) * PI * 0.25;
    const double tangent = std::tan (halfPassbandEdge);
    const double k = tangent * tangent;
    const double kComplement = std::sqrt (1.0 - k * k);

    // K(k) = pi / (2 agm (1, k')) and K'(k) = K(k') = pi / (2 agm (1, k)).
    const double quarterPeriodRatio = arithmeticGeometricMean (1.0, kComplement) / arithmeticGeometricMean (1.0, k);

    return { k, std::exp (-PI * quarterPeriodRatio) };
}

/** Zero of the elliptic rational function for section c (1-based), from the theta-function
    expansions of the Jacobi elliptic sine. */
double computeSectionFrequency (double q, int order, int c)
{
    double numerator = 0.0;
    double sign = 1.0;

    for (int m = 0; m < MAX_SERIES_TERMS; ++m)
    {
        const double term = sign * std::pow (q, m * (m + 1)) * std::sin ((2 * m + 1) * c * PI / order);
        numerator += term;
        sign = -sign;

        if (std::fabs (term) < SERIES_TERM_EPSILON)
            break;
    }

    double denominator = 0.0;
    sign = -1.0;

    for (int m = 1; m < MAX_SERIES_TERMS; ++m)
    {
        const double term = sign * std::pow (q, m * m) * std::cos (2 * m * c * PI / order);
        denominator += term;
        sign = -sign;

        if (std::fabs (term) < SERIES_TERM_EPSILON)
            break;
    }

    return 2.0 * std::pow (q, 0.25) * numerator / (1.0 + 2.0 * denominator);
}

}

void designHalfBandCoefficients (double* coefs, int numCoefs, double transitionBandwidth)
{
    if (coefs == nullptr || numCoefs < 1)
        return;

    const EllipticParameters elliptic = computeEllipticParameters (transitionBandwidth);
    const int order = 2 * numCoefs + 1;

    for (int index = 0; index < numCoefs; ++index)
    {
        const double w = computeSectionFrequency (elliptic.q, order, index + 1);
        const double wSquared = w * w;
        const double x = std::sqrt ((1.0 - wSquared * elliptic.k) * (1.0 - wSquared / elliptic.k)) / (1.0 + wSquared);

        coefs[index] = (1.0 - x) / (1.0 + x);
    }
}

double halfBandAttenuation (int numCoefs, double transitionBandwidth)
{
    if (numCoefs < 1)
        return 0.0;

    const EllipticParameters elliptic = computeEllipticParameters (transitionBandwidth);
    const int order = 2 * numCoefs + 1;

    // The discrimination k1 of an order-N elliptic filter has the nome q^N. It is computed in the
    // log domain because q^N underflows for long filters: k1 = (theta2 / theta3)^2 with
    // theta2 = 2 q1^(1/4) sum q1^(m (m + 1)) and theta3 = 1 + 2 sum q1^(m^2).
    const double logQ1 = order * std::log (elliptic.q);

    double theta2Sum = 0.0;
    double theta3 = 1.0;

    for (int m = 0; m < MAX_SERIES_TERMS; ++m)
    {
        theta2Sum += std::exp (logQ1 * m * (m + 1));

        if (m > 0)
            theta3 += 2.0 * std::exp (logQ1 * m * m);
    }

    const double logK1 = 2.0 * (std::log (2.0) + 0.25 * logQ1 + std::log (theta2Sum) - std::log (theta3));

    // Power-complementary half-band: stop-band power k1 / (1 + k1), i.e. 10 log10 (1 + 1 / k1),
    // written so that exp never overflows for very small k1.
    const double x = -logK1;
    const double naturalLog = x > 0.0 ? x + std::log1p (std::exp (-x)) : std::log1p (std::exp (x));

    return 10.0 * naturalLog / std::log (10.0);
}

}
