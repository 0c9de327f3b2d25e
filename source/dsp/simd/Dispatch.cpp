#include "dsp/simd/Dispatch.h"

#include <xsimd/xsimd.hpp>

namespace SPKit
{
namespace Simd
{

bool processorHasAvx2() noexcept
{
#if defined(__x86_64__)
    // xsimd reads the processor's feature bits; the compiler's check also asks whether the
    // operating system saves the AVX registers, without which AVX code must not run.
    __builtin_cpu_init();
    static const bool available = xsimd::available_architectures().avx2 && __builtin_cpu_supports ("avx2");
    return available;
#else
    return false;
#endif
}

} // namespace Simd
} // namespace SPKit
