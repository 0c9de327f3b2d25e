#pragma once

#include "dsp/oscillators/Wavetable.h"

namespace SPKit
{

/** Computes the shared band-limited set: 256 levels of odd and even overtone tables of
    4096 samples, band-limited at a design rate of 96 kHz, and the two frequency maps. */
Wavetable buildWavetableSet();

} // namespace SPKit
