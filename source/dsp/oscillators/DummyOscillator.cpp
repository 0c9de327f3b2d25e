/*
 * Outputs silence; a negative n is clamped and writes nothing.
 */
#include "dsp/oscillators/DummyOscillator.h"

#include <algorithm>

namespace SPKit
{

void DummyOscillator::process (float* buffer, int n)
{
    std::fill (buffer, buffer + std::max (n, 0), 0.0f);
}

} // namespace SPKit
