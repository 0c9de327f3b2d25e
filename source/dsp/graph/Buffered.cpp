/*
 * Owns the work buffer through one pair of helpers, since memory from the aligned operator new[]
 * must be released with the same alignment.
 */
#include "dsp/graph/Buffered.h"

#include <algorithm>
#include <new>

namespace SPKit
{

namespace
{
constexpr std::align_val_t kWorkBufferAlignment{ kBufferAlignment };

float* allocateZeroed (int n)
{
    // Zero gives null, which release accepts, so setBufferSize (0) frees the old buffer and leaves
    // none.
    if (n <= 0)
        return nullptr;

    auto* memory = static_cast<float*> (::operator new[] (sizeof (float) * (size_t) n, kWorkBufferAlignment));
    std::fill (memory, memory + n, 0.0f);
    return memory;
}

void release (float* memory)
{
    if (memory != nullptr)
        ::operator delete[] (memory, kWorkBufferAlignment);
}
}

Buffered::Buffered()
{
    Buffered::setBufferSize (kMaxBlockSize);
}

Buffered::~Buffered()
{
    release (buffer);
}

void Buffered::setBufferSize (int n)
{
    // Allocate before freeing, so that a failed allocation leaves the old buffer in place.
    auto* replacement = allocateZeroed (n);
    release (buffer);
    buffer = replacement;
    size = n;
}

int Buffered::getBufferSize() const
{
    return size;
}

}
