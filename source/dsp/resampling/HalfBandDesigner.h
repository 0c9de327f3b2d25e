#pragma once

namespace SPKit
{

/** Designs the all-pass coefficients of an elliptic half-band low-pass filter built as two
    parallel all-pass paths, H(z) = (A0(z^2) + z^-1 A1(z^2)) / 2.

    The coefficients come out in ascending order; even indices belong to the undelayed path A0,
    odd indices to the delayed path A1, each section being (a + z^-2) / (1 + a z^-2).
    The transition bandwidth is relative to the filter's own sampling rate: the pass band
    ends at 0.25 - tbw / 2 and the stop band starts at 0.25 + tbw / 2 (0 < tbw < 0.5).
    Nothing is written when numCoefs < 1. */
void designHalfBandCoefficients (double* coefs, int numCoefs, double transitionBandwidth);

/** Stop-band attenuation in dB (a positive figure) of the filter that designHalfBandCoefficients
    gives for the same arguments, before the coefficients are rounded to single precision. */
double halfBandAttenuation (int numCoefs, double transitionBandwidth);

}
