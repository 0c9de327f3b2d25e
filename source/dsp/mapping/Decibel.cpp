/*
 * Shapes the pulled block in place; the sign is lost, so -0.5 gives 0.0625.
 */
#include "dsp/mapping/Decibel.h"

namespace SPKit
{

void Decibel::process (float* buffer, int n)
{
    Base::process (buffer, n);

    for (int i = 0; i < n; ++i)
    {
        const float x = buffer[i];
        buffer[i] = (x * x) * (x * x);
    }
}

}
