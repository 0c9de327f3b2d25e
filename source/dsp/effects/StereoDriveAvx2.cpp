// The stereo drive's oversampled part for AVX2: both channels in one register. Only this
// translation unit is compiled with -mavx2, and StereoDrive runs it only on processors that have
// AVX2; it instantiates nothing the rest of the kit shares, so no AVX2 code can stand in for
// baseline code at link time.

#if defined(__x86_64__)

#include "dsp/effects/StereoDriveStages.h"

#if defined(__AVX2__)
#include "dsp/simd/VectorAvx2.h"
#endif

namespace SPKit
{

void renderStereoDriveAvx2 (StereoDriveStages& stages, const float* preFiltered, float* wet, int n)
{
#if defined(__AVX2__)
    renderStereoDrive<Simd::Float8, Simd::Float4Avx> (stages, preFiltered, wet, n);
#else
    // A build that compiles the kit's sources without the AVX2 flag (the fuzzing build) runs the
    // baseline kernel here, which gives the same samples.
    renderStereoDrive<Simd::Doubled<Simd::Float4>, Simd::Float4> (stages, preFiltered, wet, n);
#endif
}

}

#endif
