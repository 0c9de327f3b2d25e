// The stereo drive's oversampled part for AVX2: both channels in one register. Only this
// translation unit is compiled with -mavx2, and StereoDrive runs it only on processors that have
// AVX2; it instantiates nothing the rest of the kit shares, so no AVX2 code can stand in for
// baseline code at link time.

#if defined(__x86_64__)

#include "dsp/effects/StereoDriveStages.h"
#include "dsp/simd/VectorAvx2.h"

namespace SPKit
{

void renderStereoDriveAvx2 (StereoDriveStages& stages, const float* preFiltered, float* wet, int n)
{
    renderStereoDrive<Simd::Float8> (stages, preFiltered, wet, n);
}

}

#endif
