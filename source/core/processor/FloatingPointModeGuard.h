#pragma once

#include <juce_core/juce_core.h>

#if JUCE_INTEL
#include <xmmintrin.h>
#endif

namespace Halvorn
{
/** Holds the floating-point unit in the audio block's mode for its lifetime: denormal
    inputs and results flushed to zero, every exception masked, rounding to nearest. The
    caller's mode comes back on destruction with its exception flags cleared, so a block
    never leaves a flag raised by its own arithmetic behind. */
class FloatingPointModeGuard
{
public:
#if JUCE_INTEL
    /** SSE control word inside the block: flush-to-zero (bit 15), rounding to nearest (bits
        13-14 clear), the six exceptions masked (bits 7-12), denormals-are-zero (bit 6), flags clear. */
    static constexpr unsigned int kBlockControlWord = 0x9FC0;
    /** The six exception flags of the SSE status word. */
    static constexpr unsigned int kExceptionFlags = 0x3F;

    FloatingPointModeGuard() noexcept
        : savedControlWord (_mm_getcsr())
    {
        _mm_setcsr (kBlockControlWord);
    }

    ~FloatingPointModeGuard()
    {
        _mm_setcsr (savedControlWord & ~kExceptionFlags);
    }

private:
    const unsigned int savedControlWord;
#else
    FloatingPointModeGuard() = default;

private:
    // Other processors: the framework's flush-to-zero guard gives the same denormal handling.
    const juce::ScopedNoDenormals noDenormals;
#endif

    JUCE_DECLARE_NON_COPYABLE (FloatingPointModeGuard)
};

}
