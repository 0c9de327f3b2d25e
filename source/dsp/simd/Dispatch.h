#pragma once

namespace SPKit
{
namespace Simd
{

/** True when the processor and the operating system run AVX2 code (always false off x86-64).
    Checked once; kernels built for AVX2 live in their own translation units and run only then. */
bool processorHasAvx2() noexcept;

} // namespace Simd
} // namespace SPKit
