#pragma once

#include <cstdint>
#include <cstring>

namespace SPKit
{

/** True when a and b have the same bits. A unit given a setting equal to this test to the one it
    already holds may keep what it computed from it; the settled smoothers use it to see that a
    step gives back its own value, so every further step would too. */
inline bool isSameValue (float a, float b) noexcept
{
    uint32_t bitsA, bitsB;
    std::memcpy (&bitsA, &a, sizeof (bitsA));
    std::memcpy (&bitsB, &b, sizeof (bitsB));
    return bitsA == bitsB;
}

}
